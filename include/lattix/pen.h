// The pen with which a path is stroked: width, miter limit, caps and joins.
#ifndef LATTIX_PEN_H
#define LATTIX_PEN_H

#include <lattix/export.h>

#include <cstdint>

namespace Lattix {

// Cap style of open figure ends; the values are the flag bits themselves
// (mask 0x300).
enum penCaps : std::uint32_t {
  penCapsRound = 0,       // a half-disc of half the width around the end
  penCapsSquare = 0x100,  // the stroke extended by half the width
  penCapsFlat = 0x200,    // the stroke ends at the end point
};

// Join style between consecutive segments (mask 0x3000).  The stroking entry
// points produce no output for any other join value.
enum penJoins : std::uint32_t {
  penJoinsRound = 0,
  penJoinsBevel = 0x1000,
  penJoinsMiter = 0x2000,
};

// Width (default 1.0), miter limit (default 10.0, never negative) and a flags
// word holding the caps in 0x300 and the joins in 0x3000; other flag bits are
// kept as given.  The fixed 16-byte saved form, little-endian, no padding:
//   offset 0: flags (uint32), 4: width (IEEE double), 12: miter limit (float).
class LATTIX_API TPenDescriptor {
 public:
  static constexpr std::uint32_t kCapsMask = 0x300;
  static constexpr std::uint32_t kJoinsMask = 0x3000;

  TPenDescriptor() noexcept = default;
  TPenDescriptor(penCaps caps, penJoins joins, double width) noexcept
      : m_width(width), m_flags(static_cast<std::uint32_t>(caps) | joins) {}

  std::uint32_t get_Flags() const noexcept { return m_flags; }
  void put_Flags(std::uint32_t flags) noexcept { m_flags = flags; }
  void put_Flags(penCaps caps, penJoins joins) noexcept {
    m_flags = static_cast<std::uint32_t>(caps) | joins;
  }

  penCaps get_Caps() const noexcept { return CapsFromFlags(m_flags); }
  // The value is or-ed in as given, without masking.
  void put_Caps(penCaps c) noexcept { m_flags = (m_flags & ~kCapsMask) | c; }
  penJoins get_Joins() const noexcept { return JoinsFromFlags(m_flags); }
  // The value is or-ed in as given, without masking.
  void put_Joins(penJoins j) noexcept {
    m_flags = (m_flags & ~kJoinsMask) | j;
  }

  static penCaps CapsFromFlags(std::uint32_t f) noexcept {
    return static_cast<penCaps>(f & kCapsMask);
  }
  static penJoins JoinsFromFlags(std::uint32_t f) noexcept {
    return static_cast<penJoins>(f & kJoinsMask);
  }

  double get_Width() const noexcept { return m_width; }
  void put_Width(double w) noexcept { m_width = w; }

  float get_MiterLimit() const noexcept { return m_miterLimit; }
  // A negative limit is stored as 0; any other value (NaN included) as given.
  void put_MiterLimit(float m) noexcept { m_miterLimit = m < 0.0f ? 0.0f : m; }

  // Size of the saved form in bytes.
  static constexpr unsigned GetSize() noexcept { return 16; }
  // Writes the 16-byte saved form to out (no alignment needed).
  void Save(unsigned char* out) const noexcept;
  // Reads the 16-byte saved form from in (no alignment needed).  The miter
  // limit is taken as stored, a negative one included.
  void Load(const unsigned char* in) noexcept;

  // How far a stroke with this pen can reach beyond the path, for inflating
  // bounding boxes.  angle is the angle between two segments at a join.
  // 0 for a width that is not positive (NaN included).  Otherwise half the
  // width; for miter joins with a limit above 1 the miter length at that
  // angle, capped by half the width times the limit.  With square caps the
  // result is at least half the width times sqrt(2), the distance of a cap
  // corner from the figure end.
  double QueryInflateSize(double angle) const noexcept;

 private:
  double QueryInflateSizeMiter(double halfWidth, double angle) const noexcept;

  double m_width = 1.0;
  float m_miterLimit = 10.0f;
  std::uint32_t m_flags = 0;
};

}  // namespace Lattix

#endif  // LATTIX_PEN_H
