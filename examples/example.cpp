// A first look at Lattix: the allocator, paths, a pen, flattening, shapes
// and the text dump.
#include <lattix/lattix.h>

#include <cstdio>
#include <cstring>

int main() {
  std::printf("Lattix %s\n", Lattix::GetVersionString());

  // The library allocator: size-class blocks behind one lock.
  char* text = static_cast<char*>(Lattix::Malloc(32));
  if (text == nullptr) return 1;
  std::strcpy(text, "allocated");
  text = static_cast<char*>(Lattix::Realloc(text, 4096));
  if (text == nullptr) return 1;
  std::printf("allocator: %s, grown to 4096 bytes\n", text);
  Lattix::Free(text);

  // A rounded tab, closed.
  Lattix::SimplePath path;
  path.MoveTo({0, 0});
  path.LineTo({4, 0});
  path.BezierTo({5, 1}, {5, 3}, {4, 4});
  path.LineTo({0, 4});
  path.CloseFigure();
  std::printf("path nodes:\n");
  for (Lattix::TListIterator it = path.Begin(); it != path.End(); ++it)
    std::printf("  type 0x%02x  (%g, %g)\n", unsigned(it->type), it->point.x, it->point.y);

  Lattix::SimplePath both;
  path.CopyTo(&both);
  both.AddPath(&path, Lattix::Transformation2D::Translation(10, 0));
  std::printf("copy plus moved copy: %zu nodes, last point (%g, %g)\n",
              both.get_Size(), both.Back().point.x, both.Back().point.y);

  // A pen and its 16-byte saved form.
  Lattix::TPenDescriptor pen(Lattix::penCapsSquare, Lattix::penJoinsMiter, 2.0);
  unsigned char saved[16];
  pen.Save(saved);
  std::printf("pen reach %.4f, first saved bytes %02x %02x\n",
              pen.QueryInflateSize(1.5707963), saved[0], saved[1]);

  // A closed shape of a cubic arch and a quadratic belly, flattened in place.
  Lattix::SimplePath shape;
  shape.MoveTo({0, 0});
  shape.BezierTo({0, 50}, {100, 50}, {100, 0});
  shape.Bezier2To({50, -60}, {0, 0});
  shape.CloseFigure();
  std::printf("curved shape: %zu nodes\n", shape.get_Size());
  if (shape.FlattenPath(0.25, true, false, false) == Lattix::S_OK) {
    std::printf("flattened within 0.25: %zu nodes\n", shape.get_Size());
  }

  // Closed shapes: each one's exact bounds, and the text dump of the ellipse.
  Lattix::SimplePath rect, roundRect, ellipse, pie;
  rect.AddRect({0, 0, 4, 2}, false);
  roundRect.AddRoundRect({0, 0, 4, 2}, 1.0, 0.5, false);
  ellipse.AddEllipse({2, 1}, {2, 1}, 0.5, false);
  pie.AddPie({-1, -1, 1, 1}, 0.0, 2.0, false);
  const struct {
    const char* name;
    const Lattix::SimplePath* path;
  } shapes[] = {{"rect", &rect}, {"round rect", &roundRect}, {"ellipse", &ellipse}, {"pie", &pie}};
  for (const auto& s : shapes) {
    Lattix::DRect b;
    s.path->GetBounds(b);
    std::printf("%-10s %2zu nodes, bounds (%g, %g) - (%g, %g)\n", s.name, s.path->get_Size(),
                b.xmin, b.ymin, b.xmax, b.ymax);
  }

  // Clip the ellipse to its upper-left quarter as an area; curves stay curves.
  Lattix::SimplePath quarter;
  ellipse.CopyTo(&quarter);
  if (quarter.Clip({0, 1, 2, 3}, false) == 0) {
    Lattix::DRect b;
    quarter.GetBounds(b);
    std::printf("clipped    %2zu nodes, bounds (%g, %g) - (%g, %g)\n", quarter.get_Size(), b.xmin,
                b.ymin, b.xmax, b.ymax);
  }
  ellipse.SaveToTextFile(L"ellipse.txt");
  std::printf("ellipse appended to ellipse.txt\n");
  return 0;
}
