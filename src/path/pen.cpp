#include <lattix/pen.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace Lattix {

namespace {

// The saved form is little-endian whatever the host order is.
template <typename U>
void StoreLE(unsigned char* out, U v) noexcept {
  for (unsigned i = 0; i < sizeof(U); ++i) {
    out[i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

template <typename U>
U LoadLE(const unsigned char* in) noexcept {
  U v = 0;
  for (unsigned i = 0; i < sizeof(U); ++i) v |= static_cast<U>(in[i]) << (8 * i);
  return v;
}

}  // namespace

void TPenDescriptor::Save(unsigned char* out) const noexcept {
  StoreLE<std::uint32_t>(out, m_flags);
  StoreLE<std::uint64_t>(out + 4, std::bit_cast<std::uint64_t>(m_width));
  StoreLE<std::uint32_t>(out + 12, std::bit_cast<std::uint32_t>(m_miterLimit));
}

void TPenDescriptor::Load(const unsigned char* in) noexcept {
  m_flags = LoadLE<std::uint32_t>(in);
  m_width = std::bit_cast<double>(LoadLE<std::uint64_t>(in + 4));
  m_miterLimit = std::bit_cast<float>(LoadLE<std::uint32_t>(in + 12));
}

double TPenDescriptor::QueryInflateSize(double angle) const noexcept {
  if (!(m_width > 0.0)) return 0.0;
  const double h = m_width * 0.5;
  double reach = h;
  if (get_Joins() == penJoinsMiter && m_miterLimit > 1.0f) {
    reach = QueryInflateSizeMiter(h, angle);
  }
  // A square cap's outer corners lie half the width along the figure's end
  // direction and half the width across it: h * sqrt(2) from the end point.
  if (get_Caps() == penCapsSquare) {
    const double corner = h * std::sqrt(2.0);
    if (reach < corner) reach = corner;
  }
  return reach;
}

double TPenDescriptor::QueryInflateSizeMiter(double halfWidth,
                                             double angle) const noexcept {
  const double m = halfWidth * static_cast<double>(m_miterLimit);
  if (angle == 0.0) return m;
  const double s = std::sin(angle * 0.5);
  if (s == 0.0) return m;
  const double r = (m_width * 0.5) / std::fabs(s);
  return m > r ? r : m;
}

}  // namespace Lattix
