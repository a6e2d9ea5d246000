// The path text dump: its exact text, appending, and names and files that
// cannot be used.
#include <lattix/simple_path.h>

#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Lattix {
namespace {

// A fresh directory per test, removed with its files afterwards.
class TextDump : public testing::Test {
 protected:
  // mkdtemp replaces the six X characters in place, so the template has to be a writable string.
  // The slash appended afterwards lets Path and the tests form file names by plain concatenation.
  void SetUp() override {
    std::string tmpl = testing::TempDir() + "lattix_dump_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    m_dir = tmpl + "/";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + m_dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return m_dir + name; }
  // Widens byte by byte, which is right only for ASCII names. Tests that need another character
  // append it as a wide literal.
  static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
  static bool Exists(const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0;
  }
  // A file that cannot be opened reads as an empty string, so comparing it with expected text
  // fails instead of crashing. Binary mode keeps line ends exactly as written.
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // ls -A also lists dot files but leaves out . and .., so the command exits with 0 only if
  // nothing at all was created.
  bool DirectoryEmpty() const {
    std::string cmd = "test -z \"$(ls -A '" + m_dir + "')\"";
    return std::system(cmd.c_str()) == 0;
  }

  std::string m_dir;
};

// One node of each kind: move, line, cubic, quadratic, a closed conic, a
// node of unknown code carrying the close flag, and a second figure.
void BuildEveryKind(SimplePath& path) {
  path.MoveTo({0, 0});
  path.LineTo({1, 0.1});
  path.BezierTo({2, 0}, {2, 1}, {-3, 2.5});
  path.Bezier2To({4, 4}, {5, -5});
  // The arguments are not in node order: the dump shows weight and rotation (0.5 0.25), then
  // centre, radii, control point and end point.
  path.NURBSArcToEx(0.5, {6, 6}, {7, 0}, 0.25, {6.5, 3}, {-1, -1});
  path.CloseFigure();
  // 0x20 is the close flag and 3 the unknown code. The node's coordinates 8 8 never reach the
  // text; only its flag does, as the second of the two h lines.
  path.AddElement(0x20 | 3, {8, 8});
  path.MoveTo({1e-300, -1e300});
  path.LineTo({1.0 / 3.0, 123456789.0});
}

// Numbers carry up to 22 significant digits, so 0.1 appears as the value the double really holds,
// while exact values such as 2.5 stay short. The star line ends a dump.
const char kEveryKind[] =
    "m 0 0\n"
    "l 1 0.1000000000000000055511\n"
    "b 2 0\n"
    "b 2 1\n"
    "b -3 2.5\n"
    "b2 4 4\n"
    "b2 5 -5\n"
    "c 0.5 0.25\n"
    "c 6.5 3\n"
    "c -1 -1\n"
    "c 6 6\n"
    "c 7 0\n"
    "h\n"
    "h\n"
    "m 1.000000000000000025059e-300 -1.000000000000000052505e+300\n"
    "l 0.3333333333333333148296 123456789\n"
    "*\n";

TEST_F(TextDump, ExactTextOfEveryElementKind) {
  SimplePath path;
  BuildEveryKind(path);
  const std::string file = Path("every.txt");
  path.SaveToTextFile(Wide(file).c_str());
  EXPECT_EQ(Read(file), kEveryKind);
}

TEST_F(TextDump, SuccessiveDumpsAppend) {
  SimplePath square;
  square.MoveTo({0, 0});
  square.LineTo({1, 0});
  square.LineTo({1, 1});
  square.CloseFigure();
  const std::string file = Path("append.txt");
  square.SaveToTextFile(Wide(file).c_str());
  EXPECT_EQ(Read(file), "m 0 0\nl 1 0\nl 1 1\nh\n*\n");
  square.SaveToTextFile(Wide(file).c_str());
  EXPECT_EQ(Read(file), "m 0 0\nl 1 0\nl 1 1\nh\n*\nm 0 0\nl 1 0\nl 1 1\nh\n*\n");
}

// The numbers are printf's "%0.22lg", whatever the double: subnormals,
// signed zeros, infinities, NaN and arbitrary bit patterns, over more text
// than one write buffer holds.
TEST_F(TextDump, NumbersMatchThePrintfConversion) {
  // The fixed seed makes a failing bit pattern reproducible.
  std::mt19937_64 rng(20240611);
  const double specials[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             1e22,
                             1e21,
                             123456789012345678901234.0,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             1e-5,
                             9.999999999999999e-5,
                             0.0001,
                             5e-324};
  SimplePath path;
  std::string expected;
  char buf[64];
  // The element is added before the size is tested, so size 1 marks the first node and selects
  // "m". The longest number takes 29 characters (sign, 22 digits, point, e-308), so a line needs
  // at most 62 plus the terminator and fits buf.
  auto add = [&](double x, double y) {
    path.AddElement(path.IsEmpty() ? PathElementMove : PathElementLine, {x, y});
    std::snprintf(buf, sizeof buf, "%s %0.22lg %0.22lg\n", path.get_Size() == 1 ? "m" : "l",
                  x, y);
    expected += buf;
  };
  for (double s : specials) add(s, -s);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  for (int i = 0; i < 3000; ++i) {
    const double bits = std::bit_cast<double>(rng());
    // The remainder is cast to int before 20 is subtracted, since unsigned arithmetic would wrap.
    // Exponents run from -20 to 19.
    const double scaled = wide(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
    add(bits, scaled);
  }
  expected += "*\n";
  const std::string file = Path("numbers.txt");
  path.SaveToTextFile(Wide(file).c_str());
  EXPECT_EQ(Read(file), expected);
}

TEST_F(TextDump, NothingIsWrittenForEmptyPathsOrUnusableNames) {
  SimplePath empty;
  empty.SaveToTextFile(Wide(Path("empty.txt")).c_str());
  // Not even the closing star line is written, and no empty file is left behind.
  EXPECT_FALSE(Exists(Path("empty.txt")));

  SimplePath path;
  path.MoveTo({1, 2});
  path.SaveToTextFile(nullptr);
  path.SaveToTextFile(L"");
  path.SaveToTextFile(Wide(Path("missing/dir/file.txt")).c_str());
  // A character the current (C) locale cannot encode.
  ASSERT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");
  path.SaveToTextFile((Wide(m_dir) + L"caf\u00e9.txt").c_str());
  // One check covers all the calls above, so a file left in the directory by any of them fails it.
  EXPECT_TRUE(DirectoryEmpty());
}

// Under a UTF-8 locale the same name is written in UTF-8.
TEST_F(TextDump, NameInTheLocaleEncoding) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    GTEST_SKIP() << "no C.UTF-8 locale";
  }
  SimplePath path;
  path.MoveTo({1, 2});
  path.SaveToTextFile((Wide(m_dir) + L"caf\u00e9.txt").c_str());
  // The locale is process-wide, so it is put back before the check; the preceding test asserts
  // that it is "C".
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(Read(Path("caf\xc3\xa9.txt")), "m 1 2\n*\n");
}

TEST(TextFileName, ConversionLimits) {
  char out[8];
  EXPECT_TRUE(WideFileNameToNative(L"abc", out, sizeof out));
  EXPECT_STREQ(out, "abc");
  EXPECT_FALSE(WideFileNameToNative(L"abcdefgh", out, sizeof out));  // no room for NUL
  // Seven characters and the terminator fill the eight bytes exactly.
  EXPECT_TRUE(WideFileNameToNative(L"abcdefg", out, sizeof out));
  EXPECT_FALSE(WideFileNameToNative(nullptr, out, sizeof out));
  const std::wstring longName(kMaxNativeFileName, L'a');
  EXPECT_EQ(OpenTextFileForAppend(longName.c_str()), nullptr);
}

}  // namespace
}  // namespace Lattix
