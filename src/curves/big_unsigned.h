// Unsigned integers of unbounded length in 16-bit digits, for the exact
// arithmetic that decides what error bounds cannot.
//
// The first 2048 digits (32768 bits) live inside the object, so the common
// case touches no heap; longer numbers move to blocks of the library
// allocator, grown by doubling.  Digits are little-endian: data[0] is the
// least significant.  A number may carry leading zero digits, and a number
// of length 0 reads as zero.
//
// Failure is sticky: when an operation cannot get the memory it needs it
// leaves the value as it was, returns false and sets Failed().  From then on
// the number must not be trusted as exact; every operation that reads a
// failed number passes the state on to its result, and the exact routines
// built on top test it and report failure instead of a wrong answer.
//
// A TBigUnsigned holds a pointer into itself, so it is neither trivially
// copyable nor movable: copies go through Assign (or the copy constructor).
#ifndef LATTIX_SRC_CURVES_BIG_UNSIGNED_H
#define LATTIX_SRC_CURVES_BIG_UNSIGNED_H

#include <cstddef>
#include <cstdint>

namespace Lattix {

class TBigUnsigned {
 public:
  using Digit = std::uint16_t;
  static constexpr std::size_t kInlineDigits = 2048;

  TBigUnsigned() noexcept;
  // Copies other's digits (and failure state); on allocation failure the
  // copy is empty and Failed().
  TBigUnsigned(const TBigUnsigned& other) noexcept;
  TBigUnsigned& operator=(const TBigUnsigned& other) noexcept {
    Assign(other);
    return *this;
  }
  ~TBigUnsigned();

  std::size_t Length() const noexcept { return static_cast<std::size_t>(length_); }
  std::size_t Capacity() const noexcept { return static_cast<std::size_t>(capacity_); }
  const Digit* Data() const noexcept { return data_; }
  Digit* Data() noexcept { return data_; }
  const Digit* End() const noexcept { return end_; }
  bool IsOnHeap() const noexcept { return data_ != inline_; }
  bool Failed() const noexcept { return failed_; }
  void MarkFailed() noexcept { failed_ = true; }
  // True when every digit is zero (a number of length 0 included).
  bool IsZero() const noexcept;

  // Sets the length to 0 and clears the failure state; keeps the storage.
  void Clear() noexcept;
  // Shortens the number to n digits (n <= Length()).
  void SetLength(std::size_t n) noexcept;
  // Replaces the value by the given digits (low first).  false on failure.
  bool SetDigits(const Digit* digits, std::size_t n) noexcept;

  // Appends one most significant digit, growing first when full.
  bool PushDigit(Digit d) noexcept;
  // Doubles the capacity: from the inline digits by taking a heap block of
  // twice the capacity and copying, from the heap by Realloc.  On failure the
  // number is unchanged (and Failed()).
  bool Grow() noexcept;
  // Copies other's digits and failure state.  Takes a new heap block of
  // other's capacity only when both the length and the capacity are smaller
  // than other's.  On failure the number is unchanged and Failed().
  bool Assign(const TBigUnsigned& other) noexcept;
  // Multiplies by 65536^n (inserts n zero digits at the low end).  On failure
  // the number is unchanged and Failed().
  bool ShiftDigitsUp(std::size_t n) noexcept;
  // Multiplies by 2^bits.
  bool ShiftLeft(std::size_t bits) noexcept;
  // Divides by 2^bits, dropping the low bits.  The top digit may become zero
  // and is kept.  Shifting out more digits than there are leaves length 0.
  void ShiftRight(std::size_t bits) noexcept;
  // Position of the highest set bit counting from 1; 0 for zero.
  std::size_t BitLength() const noexcept;
  // this := this * other (schoolbook, low zero digits of both skipped).
  // other may be this.  On failure the number keeps its old value and
  // Failed(); a failed factor makes the product Failed() too.
  bool Multiply(const TBigUnsigned& other) noexcept;
  // Appends zero digits to the shorter of a and b until both have the same
  // length.
  static bool PadToSameLength(TBigUnsigned& a, TBigUnsigned& b) noexcept;

  // Exchanges the values (and storage) of two numbers.
  void Swap(TBigUnsigned& other) noexcept;

 private:
  bool Reserve(std::size_t digits) noexcept;
  void SetLengthField(std::size_t n) noexcept {
    length_ = n;
    end_ = data_ + n;
  }

  Digit inline_[kInlineDigits];
  Digit* data_;
  Digit* end_;
  std::uint64_t length_;
  std::uint64_t capacity_;
  bool failed_;
};

}  // namespace Lattix

#endif  // LATTIX_SRC_CURVES_BIG_UNSIGNED_H
