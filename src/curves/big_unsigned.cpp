/*
 * Arithmetic on 16-bit digit strings whose storage starts inside the object and moves to the heap
 * when a result no longer fits. Every change of length or of block goes through SetLengthField,
 * which recomputes the end pointer from the data pointer, so it has to run after the data pointer
 * is set. The growing paths obtain new memory first and let go of the old block only afterwards,
 * which is what keeps the digits intact when an allocation fails. Shifts work in place where
 * capacity allows, while Multiply builds its result in a separate number and then takes over its
 * block or copies its digits.
 */
#include "curves/big_unsigned.h"

#include <lattix/memory.h>

#include <bit>
#include <cstring>
#include <limits>

namespace Lattix {

namespace {

using Digit = TBigUnsigned::Digit;

// Largest digit count whose byte size (times two, for doubling) still fits
// in size_t.
constexpr std::size_t kMaxDigits = std::numeric_limits<std::size_t>::max() / 8;


// Schoolbook product of the digit strings a (la digits) and b (lb digits),
// added into out, which holds at least la + lb + 6 zero digits.  The digits
// are taken four at a time as 64-bit words with 128-bit partial products,
// a sixteenth of the multiplications of digit-by-digit work; the result is
// the same.
bool MultiplyDigits(const Digit* a, std::size_t la, const Digit* b, std::size_t lb,
                    Digit* out) noexcept {
  static_assert(std::endian::native == std::endian::little,
                "word access to 16-bit digit strings assumes little endian");
  using Word = std::uint64_t;
  using Wide = unsigned __int128;
  // Word counts round up, so 5 digits take 2 words. The rows below write 4 * (wa + wb) digits in
  // total, at most la + lb + 6; one digit times one digit already reaches that bound with 8.
  const std::size_t wa = (la + 3) / 4;
  const std::size_t wb = (lb + 3) / 4;
  constexpr std::size_t kStackWords = 256;
  Word stackA[kStackWords];
  Word stackB[kStackWords];
  Word* A = stackA;
  Word* B = stackB;
  void* heap = nullptr;
  if (wa > kStackWords || wb > kStackWords) {
    heap = Malloc((wa + wb) * sizeof(Word));
    if (heap == nullptr) return false;
    A = static_cast<Word*>(heap);
    B = A + wa;
  }
  // Whole groups of four digits are copied as they are. The remaining one to three are assembled
  // from the highest down, leaving the missing upper digits zero: with n = 6 the second word is
  // d[5] << 16 | d[4].
  auto pack = [](const Digit* d, std::size_t n, Word* w) {
    const std::size_t full = n / 4;
    std::memcpy(w, d, full * sizeof(Word));
    if (n % 4 != 0) {
      Word last = 0;
      for (std::size_t i = n; i-- > 4 * full;) last = (last << 16) | d[i];
      w[full] = last;
    }
  };
  pack(a, la, A);
  pack(b, lb, B);
  for (std::size_t j = 0; j < wb; ++j) {
    const Wide bj = B[j];
    if (bj == 0) continue;
    Word carry = 0;
    Digit* row = out + 4 * j;
    for (std::size_t i = 0; i < wa; ++i) {
      Word cur;
      // The row may start at any digit offset, because the caller skips low zero digits, so words
      // are read and written through memcpy instead of an aligned pointer.
      std::memcpy(&cur, row + 4 * i, sizeof(cur));
      // (2^64 - 1)^2 + 2 (2^64 - 1) = 2^128 - 1
      const Wide v = A[i] * bj + cur + carry;
      const Word lo = static_cast<Word>(v);
      std::memcpy(row + 4 * i, &lo, sizeof(lo));
      carry = static_cast<Word>(v >> 64);
    }
    // A plain store is enough: earlier rows ended at least one word lower, so this word is still
    // zero.
    std::memcpy(row + 4 * wa, &carry, sizeof(carry));
  }
  Free(heap);
  return true;
}

}  // namespace

TBigUnsigned::TBigUnsigned() noexcept
    : data_(inline_), end_(inline_), length_(0), capacity_(kInlineDigits), failed_(false) {}

TBigUnsigned::TBigUnsigned(const TBigUnsigned& other) noexcept : TBigUnsigned() {
  Assign(other);
}

TBigUnsigned::~TBigUnsigned() {
  if (IsOnHeap()) Free(data_);
}

// Scans every digit, since a nonzero length does not imply a nonzero value.
bool TBigUnsigned::IsZero() const noexcept {
  for (const Digit* p = data_; p != end_; ++p) {
    if (*p != 0) return false;
  }
  return true;
}

void TBigUnsigned::Clear() noexcept {
  SetLengthField(0);
  failed_ = false;
}

// A larger n is ignored, so this can never expose digits that were not written.
void TBigUnsigned::SetLength(std::size_t n) noexcept {
  if (n < Length()) SetLengthField(n);
}

// Doubles until the request fits: 5000 digits from the inline 2048 take two steps, 4096 and then
// 8192. If a later step fails, the capacity already gained stays.
bool TBigUnsigned::Reserve(std::size_t digits) noexcept {
  while (Capacity() < digits) {
    if (!Grow()) return false;
  }
  return true;
}

bool TBigUnsigned::SetDigits(const Digit* digits, std::size_t n) noexcept {
  if (!Reserve(n)) return false;
  if (n != 0) std::memmove(data_, digits, n * sizeof(Digit));
  SetLengthField(n);
  return true;
}

bool TBigUnsigned::PushDigit(Digit d) noexcept {
  if (length_ == capacity_ && !Grow()) return false;
  data_[length_] = d;
  SetLengthField(Length() + 1);
  return true;
}

bool TBigUnsigned::Grow() noexcept {
  const std::size_t cap = Capacity();
  // Bounding the capacity here keeps the doubled byte count below from wrapping around.
  if (cap > kMaxDigits / 2) {
    failed_ = true;
    return false;
  }
  const std::size_t bytes = 2 * cap * sizeof(Digit);
  Digit* block;
  if (IsOnHeap()) {
    block = static_cast<Digit*>(Realloc(data_, bytes));
    if (block == nullptr) {
      failed_ = true;
      return false;
    }
  } else {
    block = static_cast<Digit*>(Malloc(bytes));
    if (block == nullptr) {
      failed_ = true;
      return false;
    }
    std::memcpy(block, inline_, sizeof(inline_));
  }
  const std::size_t len = Length();
  data_ = block;
  capacity_ = 2 * cap;
  // The length is the same, but the end pointer still refers to the old storage and has to be
  // rebuilt.
  SetLengthField(len);
  return true;
}

bool TBigUnsigned::Assign(const TBigUnsigned& other) noexcept {
  if (&other == this) return true;
  // If this number is at least as long as other, its capacity already covers other's digits; the
  // same holds if its capacity is not smaller. Only when both are smaller is a block needed.
  if (length_ < other.length_ && capacity_ < other.capacity_) {
    Digit* block = static_cast<Digit*>(Malloc(other.Capacity() * sizeof(Digit)));
    if (block == nullptr) {
      failed_ = true;
      return false;
    }
    if (IsOnHeap()) Free(data_);
    data_ = block;
    capacity_ = other.capacity_;
  }
  if (other.length_ != 0) std::memcpy(data_, other.data_, other.Length() * sizeof(Digit));
  SetLengthField(other.Length());
  // The state is overwritten, not merged: assigning a number that has not failed clears an earlier
  // failure here.
  failed_ = other.failed_;
  return true;
}

bool TBigUnsigned::ShiftDigitsUp(std::size_t n) noexcept {
  if (n == 0) return true;
  const std::size_t len = Length();
  if (n > kMaxDigits - len) {
    failed_ = true;
    return false;
  }
  if (len + n > Capacity()) {
    // A fresh block of (len + n) digits rounded up to whole 4 KiB, filled
    // directly in its final layout.
    const std::size_t bytes = ((len + n) * sizeof(Digit) + 4095) & ~std::size_t(4095);
    Digit* block = static_cast<Digit*>(Malloc(bytes));
    if (block == nullptr) {
      failed_ = true;
      return false;
    }
    std::memset(block, 0, n * sizeof(Digit));
    if (len != 0) std::memcpy(block + n, data_, len * sizeof(Digit));
    if (IsOnHeap()) Free(data_);
    data_ = block;
    capacity_ = bytes / sizeof(Digit);
  } else {
    // The digits move up before the low end is cleared; the other order would erase digits not yet
    // moved. The ranges may overlap, hence memmove.
    if (len != 0) std::memmove(data_ + n, data_, len * sizeof(Digit));
    std::memset(data_, 0, n * sizeof(Digit));
  }
  SetLengthField(len + n);
  return true;
}

bool TBigUnsigned::ShiftLeft(std::size_t bits) noexcept {
  if (!ShiftDigitsUp(bits / 16)) return false;
  const unsigned s = static_cast<unsigned>(bits % 16);
  if (s == 0) return true;
  std::uint32_t carry = 0;
  for (Digit* p = data_; p != end_; ++p) {
    // The low half of carry is the finished digit and the high half goes into the next one. With s
    // = 4, digit 0xF123 gives 0xF1230: 0x1230 is stored and 0xF fills the four low bits vacated in
    // the next digit.
    carry = (static_cast<std::uint32_t>(*p) << s) | (carry >> 16);
    *p = static_cast<Digit>(carry);
  }
  if (carry > 0xFFFFu) return PushDigit(static_cast<Digit>(carry >> 16));
  return true;
}

void TBigUnsigned::ShiftRight(std::size_t bits) noexcept {
  const std::size_t drop = bits / 16;
  const std::size_t len = Length();
  if (drop >= len) {
    SetLengthField(0);
    return;
  }
  if (drop != 0) {
    std::memmove(data_, data_ + drop, (len - drop) * sizeof(Digit));
    SetLengthField(len - drop);
  }
  const unsigned s = static_cast<unsigned>(bits % 16);
  if (s == 0) return;
  std::uint32_t above = 0;
  // Runs from the top down so that each digit receives the bits dropped by the one above. Shifting
  // the digits 0x1230, 0x000F by 4 gives 0xF123, 0x0000.
  for (std::size_t i = Length(); i-- > 0;) {
    const std::uint32_t d = data_[i];
    data_[i] = static_cast<Digit>((d >> s) | (above << (16 - s)));
    above = d & ((1u << s) - 1u);
  }
}

std::size_t TBigUnsigned::BitLength() const noexcept {
  std::size_t i = Length();
  if (i == 0) return 0;
  --i;
  while (i > 0 && data_[i] == 0) --i;
  const unsigned d = data_[i];
  // __builtin_clz is undefined for 0, so an all-zero number has to leave here.
  if (d == 0) return 0;
  // For the digits {0, 5}, i is 1 and __builtin_clz(5) is 29, giving 16 + 3 = 19 bits.
  return 16 * i + static_cast<std::size_t>(32 - __builtin_clz(d));
}

bool TBigUnsigned::Multiply(const TBigUnsigned& other) noexcept {
  if (other.failed_) failed_ = true;
  const std::size_t la = Length();
  const std::size_t lb = other.Length();
  const std::size_t need = la + lb + 1;
  TBigUnsigned product;
  // Spare digits: the kernel writes whole 64-bit words.
  if (!product.Reserve(need + 5)) {
    failed_ = true;
    return false;
  }
  Digit* t = product.data_;
  // MultiplyDigits adds into its output, and neither the inline digits nor a new block start out
  // cleared.
  std::memset(t, 0, (need + 5) * sizeof(Digit));
  // Low zero digits of both factors (common: powers-of-two denominators)
  // only shift where the partial products land.
  std::size_t za = 0;
  while (za < la && data_[za] == 0) ++za;
  std::size_t zb = 0;
  while (zb < lb && other.data_[zb] == 0) ++zb;
  if (za < la && zb < lb) {
    if (!MultiplyDigits(data_ + za, la - za, other.data_ + zb, lb - zb, t + za + zb)) {
      failed_ = true;
      return false;
    }
  }
  // Drops leading zeros but keeps one digit, so a zero product has length 1, even when both
  // factors have length 0.
  std::size_t plen = need;
  while (plen > 1 && t[plen - 1] == 0) --plen;
  product.SetLengthField(plen);

  if (product.IsOnHeap()) {
    // The product already sits in a heap block of the right size: take it.
    if (IsOnHeap()) Free(data_);
    data_ = product.data_;
    capacity_ = product.capacity_;
    // Points product back at its inline digits; otherwise its destructor would free the block this
    // number now owns.
    product.data_ = product.inline_;
    product.capacity_ = kInlineDigits;
    product.SetLengthField(0);
    SetLengthField(plen);
    return true;
  }
  // An inline product has at most kInlineDigits digits, which any storage
  // of this number holds.
  std::memcpy(data_, t, plen * sizeof(Digit));
  SetLengthField(plen);
  return true;
}

bool TBigUnsigned::PadToSameLength(TBigUnsigned& a, TBigUnsigned& b) noexcept {
  // With equal lengths b is picked, the target equals its length and nothing is appended.
  TBigUnsigned& shorter = a.length_ < b.length_ ? a : b;
  const std::size_t target = a.length_ < b.length_ ? b.Length() : a.Length();
  if (!shorter.Reserve(target)) return false;
  const std::size_t len = shorter.Length();
  if (target > len) std::memset(shorter.data_ + len, 0, (target - len) * sizeof(Digit));
  shorter.SetLengthField(target);
  return true;
}

void TBigUnsigned::Swap(TBigUnsigned& other) noexcept {
  if (&other == this) return;
  const std::size_t la = Length(), lb = other.Length();
  const bool fa = failed_, fb = other.failed_;
  if (IsOnHeap() && other.IsOnHeap()) {
    Digit* d = data_;
    data_ = other.data_;
    other.data_ = d;
    const std::uint64_t c = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = c;
  } else if (IsOnHeap()) {
    // other is inline: other takes the block, this takes other's digits.
    Digit* block = data_;
    const std::uint64_t cap = capacity_;
    // Must precede the handover: other's inline digits are copied while they are still its value.
    // They fit because an inline number has at most kInlineDigits digits.
    std::memcpy(inline_, other.inline_, lb * sizeof(Digit));
    data_ = inline_;
    capacity_ = kInlineDigits;
    other.data_ = block;
    other.capacity_ = cap;
  } else if (other.IsOnHeap()) {
    // The mirrored call lands in the branch above and exchanges lengths and failure states too, so
    // returning here avoids swapping them back.
    other.Swap(*this);
    return;
  } else {
    const std::size_t n = la > lb ? la : lb;
    for (std::size_t i = 0; i < n; ++i) {
      const Digit t = inline_[i];
      inline_[i] = other.inline_[i];
      other.inline_[i] = t;
    }
  }
  // Rebuilds both end pointers after the storage has settled, using the lengths saved at the
  // start.
  SetLengthField(lb);
  other.SetLengthField(la);
  failed_ = fb;
  other.failed_ = fa;
}

}  // namespace Lattix
