// Which tones sound in a bracketed paste: the first of each paste, and every
// one of a key typed by hand.
#include "console/paste_sounds.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quarnelbrook::detail;

namespace {

// The program reads a key of `paste` (0: typed), and a tone follows it.
struct Step {
  uint32_t paste;
  bool sounds;
};

struct Scenario {
  const char* what;
  std::vector<Step> steps;
};

const Scenario kScenarios[] = {
    {"typed keys click each", {{0, true}, {0, true}, {0, true}}},
    {"one paste clicks once", {{1, true}, {1, false}, {1, false}, {1, false}}},
    {"typed after a paste clicks again", {{1, true}, {1, false}, {0, true}, {0, true}}},
    {"typed before a paste", {{0, true}, {1, true}, {1, false}}},
    {"each paste has its click", {{1, true}, {1, false}, {2, true}, {2, false}, {3, true}}},
};

TEST(PasteSoundsTest, OnlyTheFirstToneOfEachPasteSounds) {
  for (const Scenario& scenario : kScenarios) {
    PasteSounds sounds;
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      sounds.KeyRead(step.paste);
      EXPECT_EQ(sounds.ToneStarts(), step.sounds) << scenario.what << ", tone " << i;
      // The tone's Delay goes with it.
      EXPECT_EQ(sounds.Muted(), !step.sounds) << scenario.what << ", tone " << i;
      sounds.ToneStops();
      EXPECT_FALSE(sounds.Muted()) << scenario.what << ": a Delay after the tone is kept";
    }
  }
}

}   // namespace
