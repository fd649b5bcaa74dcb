// screen_pictures: draws every screen of the demonstration as an SVG picture,
// each from a scripted run of the whole program on the virtual console.
//
//   screen_pictures DIR           writes DIR/<name>.svg for every screen
//   screen_pictures --check DIR   exits 1 unless DIR holds exactly those
//                                 pictures, byte for byte
//   screen_pictures --cells FILE  writes every run's keys and the screen it
//                                 ends on as JSON, for the browser edition's
//                                 test to compare its page with
//
// A run types its keys and stops where the program waits for the next one,
// so each picture is the screen as the user sees it then, cursor included.
// Runs happen in an empty working directory, so saved colours never leak
// into the pictures, and on a fixed date.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/console_backend.h"
#include "console/screen_model.h"
#include "demo/main_menu.h"
#include "testing/testing.h"
#include "tools/screen_svg/screen_svg.h"

using namespace quarnelbrook;
using namespace quarnelbrook::detail;

namespace {

namespace fs = std::filesystem;

constexpr SystemDate kToday{1991, 6, 14};

// Key scripts, each building on the one before where the screens follow on.
const std::string kToMenu = " ";
const std::string kStrings =
    kToMenu + "2\r" + "Grace\rHopper\r1 Navy Yard\rSuite 100\rArlington\rVA\r22202";
const std::string kIntegers = kStrings + "\r" + "125\r-40\r1000\r";
const std::string kReals = kIntegers + " " + "3.14159\r-2.5\r1000.125\r";
const std::string kBooleans = kReals + " " + "yny";
const std::string kAgain = kBooleans + "n ";

struct Picture {
  const char* name;
  std::string keys;
};

const Picture kPictures[] = {
    {"title", ""},
    {"menu", kToMenu},
    {"quit", kToMenu + "\x1b"},
    {"instructions", kToMenu + "1\r"},
    {"strings", kStrings},
    {"integers", kIntegers},
    {"reals", kReals},
    {"booleans", kBooleans},
    {"again", kAgain},
    {"dates", kToMenu + "3\r" + "12251990\r12251989\r"},
    {"colors", kToMenu + "4\r"},
    {"colors_chosen", kToMenu + "4\r" +
                          "1\r\x19"
                          "14\r"},
    {"farewell", kToMenu + "\x1by"},
};

// Runs the program on `keys` in a fresh empty directory and gives the screen
// where it stopped: waiting for a key that was not typed, or at its end.
ScreenModel RunTo(const std::string& keys) {
  const fs::path home = fs::current_path();
  char pattern[] = "/tmp/screen_pictures_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("screen_pictures: mkdtemp");
    std::exit(1);
  }
  const fs::path scratch = pattern;
  fs::current_path(scratch);

  VirtualBackend backend;
  backend.SetDate(kToday);
  backend.Type(keys);
  ResetScreenModel();
  UseBackend(&backend);
  try {
    RunProgram();
  } catch (const ScriptExhausted&) {
  } catch (const ProgramExit&) {
  }
  ScreenModel screen = Screen();

  fs::current_path(home);
  fs::remove_all(scratch);
  return screen;
}

std::string DrawRun(const std::string& keys) {
  return ScreenToSvg(RunTo(keys));
}

// One run as a JSON object: its name, its key codes, the cells as the hex of
// the video memory image, the cursor and the border colour.
std::string RunAsJson(const Picture& picture) {
  const ScreenModel screen = RunTo(picture.keys);
  std::string json = "{\"name\": \"" + std::string(picture.name) + "\", \"keys\": [";
  for (size_t i = 0; i < picture.keys.size(); ++i) {
    if (i > 0) json += ", ";
    json += std::to_string(static_cast<uint8_t>(picture.keys[i]));
  }
  json += "], \"cells\": \"";
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char byte : VideoMemoryOf(screen)) {
    json += kHex[static_cast<uint8_t>(byte) >> 4];
    json += kHex[static_cast<uint8_t>(byte) & 15];
  }
  json += "\", \"cursor\": [" + std::to_string(screen.cursor_x) + ", " +
          std::to_string(screen.cursor_y) +
          "], \"border\": " + std::to_string(screen.border_color) + "}";
  return json;
}

int WriteCells(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "[\n";
  bool first = true;
  for (const Picture& picture : kPictures) {
    out << (first ? "" : ",\n") << RunAsJson(picture);
    first = false;
  }
  out << "\n]\n";
  out.close();
  if (!out) {
    std::cerr << "screen_pictures: cannot write " << file << "\n";
    return 1;
  }
  return 0;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int Write(const fs::path& dir) {
  fs::create_directories(dir);
  for (const Picture& picture : kPictures) {
    const fs::path path = dir / (std::string(picture.name) + ".svg");
    std::ofstream out(path, std::ios::binary);
    out << DrawRun(picture.keys);
    out.close();
    if (!out) {
      std::cerr << "screen_pictures: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}

int Check(const fs::path& dir) {
  int problems = 0;
  std::set<std::string> expected;
  for (const Picture& picture : kPictures) {
    const std::string file = std::string(picture.name) + ".svg";
    expected.insert(file);
    const fs::path path = dir / file;
    if (!fs::exists(path)) {
      std::cout << "missing: " << path.string() << "\n";
      ++problems;
    } else if (ReadFile(path) != DrawRun(picture.keys)) {
      std::cout << "differs from what the program draws: " << path.string() << "\n";
      ++problems;
    }
  }
  if (fs::is_directory(dir)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      const std::string file = entry.path().filename().string();
      if (entry.path().extension() == ".svg" && expected.count(file) == 0) {
        std::cout << "no run draws: " << entry.path().string() << "\n";
        ++problems;
      }
    }
  }
  if (problems != 0) {
    std::cout << problems << " picture(s) out of date; "
              << "cmake --build build --target screens draws them again\n";
    return 1;
  }
  std::cout << std::size(kPictures) << " pictures match\n";
  return 0;
}

}   // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]).substr(0, 1) != "-") return Write(argv[1]);
  if (argc == 3 && std::string_view(argv[1]) == "--check") return Check(argv[2]);
  if (argc == 3 && std::string_view(argv[1]) == "--cells") return WriteCells(argv[2]);
  std::cerr << "usage: screen_pictures DIR | screen_pictures --check DIR | "
               "screen_pictures --cells FILE\n";
  return 2;
}
