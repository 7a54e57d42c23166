// What a terminal sends that is no key: its own replies, and noise beyond the decoder's bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/input_decoder.h"

namespace term {
namespace {

TermEvent chr(char32_t c, uint8_t mods = 0) {
  return TermKey{Key::character, c, mods};
}

std::vector<TermEvent> decode(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<TermEvent> out;
  decoder.feed(bytes, 0, out);
  decoder.expire(10 * kSecond, out);
  return out;
}

struct Noise {
  const char* name;  // as the test is named
  std::string bytes;
};

void PrintTo(const Noise& n, std::ostream* os) {
  *os << n.name;
}

std::string noise_name(const testing::TestParamInfo<Noise>& noise) {
  return noise.param.name;
}

class NotInput : public testing::TestWithParam<Noise> {};

TEST_P(NotInput, GivesNothingBetweenTwoKeysWholeOrAByteAtATime) {
  const std::string bytes = "a" + GetParam().bytes + "b";
  const std::vector<TermEvent> keys = {chr('a'), chr('b')};
  EXPECT_EQ(decode(bytes), keys);
  InputDecoder decoder;
  std::vector<TermEvent> out;
  for (char c : bytes) decoder.feed(std::string(1, c), 0, out);
  decoder.expire(10 * kSecond, out);
  EXPECT_EQ(out, keys);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NotInput,
    testing::Values(Noise{"CursorPosition", "\x1b[12;40R"},
                    Noise{"CursorPositionOnTheFirstRow", "\x1b[1;40R"},
                    Noise{"DeviceAttributes", "\x1b[?64;1;2;6;9;15;18;21;22c"},
                    Noise{"SecondaryDeviceAttributes", "\x1b[>41;379;0c"},
                    Noise{"TertiaryDeviceAttributes", "\x1bP!|7E565445\x1b\\"},
                    Noise{"TerminalVersion", "\x1bP>|XTerm(379)\x1b\\"},
                    Noise{"BackgroundColourEndedByBel", "\x1b]11;rgb:0000/0000/0000\x07"},
                    Noise{"ForegroundColourEndedBySt", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
                    Noise{"PaletteColour", "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\"},
                    Noise{"FocusInAndOut", "\x1b[I\x1b[O"}, Noise{"ModeReport", "\x1b[?1036;2$y"},
                    Noise{"WindowSize", "\x1b[8;24;80t"}),
    noise_name);

INSTANTIATE_TEST_SUITE_P(
    BeyondTheBounds, NotInput,
    testing::Values(Noise{"Ss3WithAThousandDigits", "\x1bO" + std::string(1000, '9') + "P"},
                    Noise{"Ss3WithAnOverflowingModifier", "\x1bO99999999999999999999P"},
                    Noise{"CsiWithAnOverflowingModifier", "\x1b[1;99999999999999999999A"},
                    Noise{"CsiRunningOnPastTheLongestSequence",
                          "\x1b[" + std::string(500, ';') + "A"},
                    Noise{"OscOfTenThousandBytes", "\x1b]2;" + std::string(10000, 'x') + "\x07"}),
    noise_name);

TEST(DecoderBounds, ParametersStopAtTheLargest) {
  const TermMouse capped{InputDecoder::kLargestParameter - 1, 4, 1};
  EXPECT_EQ(decode("\x1b[<0;99999999999999999999;5M"), std::vector<TermEvent>{capped});
}

TEST(DecoderBounds, AStringThatNeverEndsGivesWayToKeysAtTheTimeout) {
  InputDecoder decoder;
  std::vector<TermEvent> out;
  decoder.feed("\x1b]11;rgb:00", 0, out);
  EXPECT_EQ(decoder.deadline(), InputDecoder::kEscTimeout);
  decoder.expire(InputDecoder::kEscTimeout, out);
  decoder.feed("x", 60 * kMillisecond, out);
  EXPECT_EQ(out, std::vector<TermEvent>{chr('x')});
}

TEST(DecoderReplies, AltWithBracketOrPIsStillAKey) {
  EXPECT_EQ(decode("\x1b]"), std::vector<TermEvent>{chr(']', kAlt)});
  EXPECT_EQ(decode("\x1bPq"), (std::vector<TermEvent>{chr('P', kAlt), chr('q')}));
  EXPECT_EQ(decode("\x1b[1;2R"), (std::vector<TermEvent>{TermKey{Key::f3, 0, kShift}}));
}

TEST(DecoderPixels, SgrReportsCountPixelsWhileTheModeReportSaysSo) {
  InputDecoder decoder;
  std::vector<TermEvent> out;
  decoder.feed("\x1b[<0;100;50M\x1b[?1016;2$y", 0, out);
  EXPECT_TRUE(decoder.pixel_mode_known()) << "known, and off: cells still";
  // xterm reports pixels left of the text area as -1.
  decoder.feed("\x1b[?1016;1$y\x1b[<32;-1;7M", 0, out);
  EXPECT_FALSE(decoder.pixel_mode_known());
  decoder.feed("\x1b[?1016;0$y\x1b[<0;3;4m", 0, out);
  EXPECT_FALSE(decoder.pixel_mode_known()) << "not known";
  EXPECT_EQ(out, (std::vector<TermEvent>{TermMouse{99, 49, 1}, TermMouse{0, 6, 1, true},
                                         TermMouse{2, 3, 0}}));
}

}  // namespace
}  // namespace term
