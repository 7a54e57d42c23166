/*
 * Checks which key and mouse events the decoder makes of a terminal's bytes. feed() takes bytes
 * with the time they came and appends the events it can already tell, while an unfinished sequence
 * stays in the decoder; expire() settles that rest once deadline() is reached. The tables of cases
 * run through decode(), which calls both on a new decoder. The tests after them drive the decoder
 * by hand to cut the input in two, move the clock, teach it strings or collect the pieces.
 */
#include "term/input_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace term {
namespace {

// Long past kEscTimeout, so that expire() stops waiting for whatever is still unfinished.
constexpr Micros kLater = 10 * kSecond;

TermEvent key(Key k, uint8_t mods = 0) {
  return TermKey{k, 0, mods};
}
TermEvent chr(char32_t c, uint8_t mods = 0) {
  return TermKey{Key::character, c, mods};
}
// Column and row count from 0. In buttons, 1 is left, 2 right and 4 middle; a wheel step is -1 for
// up and 1 for down.
TermEvent at(int col, int row, uint8_t buttons, int8_t wheel = 0, uint8_t mods = 0) {
  return TermMouse{col, row, buttons, false, wheel, mods};
}

// Everything the bytes give once nothing more comes.
std::vector<TermEvent> decode(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<TermEvent> out;
  decoder.feed(bytes, 0, out);
  // A lone Esc comes out only here, as the next byte could still make it Alt or the start of a
  // sequence.
  decoder.expire(kLater, out);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<TermEvent> events;
};

// GoogleTest finds this through the type's namespace and prints the name in its messages in place
// of the raw struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// "Enter, Tab, Backspace" names the test Enter_Tab_Backspace.
std::string case_name(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char c : std::string_view(info.param.name)) {
    // The cast keeps isalnum defined for bytes over 127, which can be negative as char.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      // A run of other characters gives one underscore, and none at the start, so the comma and
      // space in "press, motion" become a single one.
      name += '_';
    }
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

class Decoding : public testing::TestWithParam<Case> {};

TEST_P(Decoding, GivesTheEvents) {
  EXPECT_EQ(decode(GetParam().bytes), GetParam().events);
}

// A modifier parameter is 1 plus a sum of bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta. So 5 is Ctrl, 6 is
// Ctrl and Shift, and 9, which is Meta, is given as Alt. In the CSI u form 97 is the code of 'a';
// with Shift (2) the event carries 'A', the character typed, and keeps the modifier too.
INSTANTIATE_TEST_SUITE_P(
    XtermKeys, Decoding,
    testing::Values(Case{"cursor keys",
                         "\x1b[A\x1b[B\x1b[C\x1b[D",
                         {key(Key::up), key(Key::down), key(Key::right), key(Key::left)}},
                    Case{"application cursor keys",
                         "\x1bOA\x1bOH\x1bOF",
                         {key(Key::up), key(Key::home), key(Key::end)}},
                    Case{"editing keys",
                         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[H\x1b[F",
                         {key(Key::insert), key(Key::del), key(Key::page_up), key(Key::page_down),
                          key(Key::home), key(Key::end)}},
                    Case{"function keys",
                         "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~",
                         {key(Key::f1), key(Key::f4), key(Key::f5), key(Key::f10), key(Key::f12)}},
                    Case{"modifier parameters",
                         "\x1b[1;5D\x1b[1;2P\x1b[21;3~\x1b[5;5~\x1b[1;9A\x1b[1;6C",
                         {key(Key::left, kCtrl), key(Key::f1, kShift), key(Key::f10, kAlt),
                          key(Key::page_up, kCtrl), key(Key::up, kAlt),
                          key(Key::right, kCtrl | kShift)}},
                    Case{"back tab", "\x1b[Z", {key(Key::tab, kShift)}},
                    Case{"keypad Enter", "\x1bOM", {key(Key::enter)}},
                    Case{"CSI u and modifyOtherKeys",
                         "\x1b[97;5u\x1b[27;5;9~\x1b[97;2u",
                         {chr('a', kCtrl), key(Key::tab, kCtrl), chr('A', kShift)}}),
    case_name);

// The same keys under other strings: Home is 1~ or 7~ and End 4~ or 8~. The Linux console puts a
// second bracket before the letter of F1 to F5, so that bracket must not be taken for the end of
// the sequence. Its shifted function keys have numbers of their own, with no modifier parameter.
INSTANTIATE_TEST_SUITE_P(
    OtherTerminals, Decoding,
    testing::Values(Case{"tmux Home and End", "\x1b[1~\x1b[4~", {key(Key::home), key(Key::end)}},
                    Case{"rxvt Home and End", "\x1b[7~\x1b[8~", {key(Key::home), key(Key::end)}},
                    Case{"Linux console F1-F5", "\x1b[[A\x1b[[E", {key(Key::f1), key(Key::f5)}},
                    Case{"Linux console shifted F3 and F10",
                         "\x1b[25~\x1b[34~",
                         {key(Key::f3, kShift), key(Key::f10, kShift)}}),
    case_name);

// A control byte plus 0x40 names its key, in lower case: 0x03 is Ctrl+C, 0x1c is Ctrl+\. Enter,
// Tab and Backspace are taken out of that rule, but 0x08 and \n stay Ctrl+H and Ctrl+J. A byte
// that can't continue a UTF-8 character drops the one begun and is read afresh, so '(' survives
// after 0xc3. The NUL needs a string made with its length, and "\x1b" is split from "1" because a
// hex escape would swallow the digit.
INSTANTIATE_TEST_SUITE_P(
    Characters, Decoding,
    testing::Values(
        Case{
            "control keys that are not signals",
            std::string("\x03\x1a\x13\x11\x1c", 5),
            {chr('c', kCtrl), chr('z', kCtrl), chr('s', kCtrl), chr('q', kCtrl), chr('\\', kCtrl)}},
        Case{"Enter, Tab, Backspace, Ctrl+H, Ctrl+J",
             "\r\t\x7f\x08\n",
             {key(Key::enter), key(Key::tab), key(Key::backspace), chr('h', kCtrl),
              chr('j', kCtrl)}},
        Case{"Ctrl+@ as a NUL byte", std::string(1, '\0'), {chr('@', kCtrl)}},
        Case{"UTF-8", "a\xc3\xa9\xe2\x82\xac", {chr('a'), chr(U'\u00e9'), chr(U'\u20ac')}},
        Case{"broken UTF-8 is dropped", "\xc3(\x80z", {chr('('), chr('z')}},
        Case{"Alt as an Esc prefix",
             "\x1bq\x1b"
             "1\x1b\x7f",
             {chr('q', kAlt), chr('1', kAlt), key(Key::backspace, kAlt)}},
        Case{"Esc before a key sequence", "\x1b\x1b[A", {key(Key::up, kAlt)}},
        Case{"lone Esc, and two", "\x1b", {key(Key::escape)}},
        Case{"two Esc keys", "\x1b\x1b", {key(Key::escape), key(Key::escape)}},
        Case{"Esc and bracket alone", "\x1b[", {chr('[', kAlt)}},
        Case{"unknown sequences are dropped whole", "\x1b[?1;2c\x1b[200~x\x1b[1$y", {chr('x')}},
        Case{"a sequence cut off by Esc", "\x1b[1;\x1b[B", {key(Key::down)}}),
    case_name);

// Positions are sent from 1 and given from 0. In the button code 4 is Shift, 8 Alt, 16 Ctrl, 32
// motion and 64 the wheel: 35 is motion with no button, 69 a wheel step down with Shift, and 66 an
// event without a vertical step. SGR ends a release with 'm' and names the button, so a chord
// comes apart one by one. X10 adds 32 to each byte, so 0xff is column 255 - 33 = 222, and its
// release code 3 names no button, so it clears those held.
INSTANTIATE_TEST_SUITE_P(
    Mouse, Decoding,
    testing::Values(
        Case{"SGR press, motion, release",
             "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m",
             {at(9, 4, 1), at(10, 4, 1), at(10, 4, 0)}},
        Case{"SGR motion without buttons", "\x1b[<35;80;25M", {at(79, 24, 0)}},
        Case{"SGR chord of left and right, released one by one",
             "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m\x1b[<2;1;1m",
             {at(0, 0, 1), at(0, 0, 3), at(0, 0, 2), at(0, 0, 0)}},
        Case{"SGR middle button", "\x1b[<1;5;5M\x1b[<1;5;5m", {at(4, 4, 4), at(4, 4, 0)}},
        Case{"SGR with modifiers",
             "\x1b[<16;3;3M\x1b[<20;3;3m\x1b[<8;3;3M",
             {at(2, 2, 1, 0, kCtrl), at(2, 2, 0, 0, kCtrl | kShift), at(2, 2, 1, 0, kAlt)}},
        Case{"SGR wheel steps leave the buttons",
             "\x1b[<2;3;3M\x1b[<64;4;3M\x1b[<65;4;3M\x1b[<66;4;3M\x1b[<69;4;3M",
             {at(2, 2, 2), at(3, 2, 2, -1), at(3, 2, 2, 1), at(3, 2, 2), at(3, 2, 2, 1, kShift)}},
        Case{"X10 wheel", "\x1b[M\x60!!\x1b[M\x61!!", {at(0, 0, 0, -1), at(0, 0, 0, 1)}},
        Case{"X10 press, drag, release",
             "\x1b[M\x20\x2a\x25"
             "\x1b[M\x40\x2b\x25"
             "\x1b[M\x23\x2b\x25",
             {at(9, 4, 1), at(10, 4, 1), at(10, 4, 0)}},
        Case{"X10 right then left held", "\x1b[M\x22!!\x1b[M\x20!!", {at(0, 0, 2), at(0, 0, 3)}},
        Case{"X10 coordinates past 95", "\x1b[M\x23\xff\xa0", {at(222, 127, 0)}},
        Case{"mouse then key", "\x1b[<0;2;2Mq", {at(1, 1, 1), chr('q')}}),
    case_name);

// Where a read ends changes nothing: the bytes whole and cut in two anywhere give the same
// events and pieces.
TEST(DecoderSplit, GivesWhatTheWholeGivesWhereverTheReadEnds) {
  const std::string overlong = "\x1b[1" + std::string(150, '!') + ";9;8M";
  const std::string wholes[] = {
      overlong + "x",                                 // spoilt by a parameter, then too long
      "\x1b[" + std::string(70, '1') + ";2Ax",        // too long in its parameters
      "\x1bO" + std::string(70, '1') + ";x",          // an SS3 key's digits too long
      "\x1b[1!2;3Mx",                                 // spoilt, short
      "\x1b]0;title\x1b\\x\x1b[<0;5;6M\x1b[<0;5;6m",  // a string, then the mouse
  };
  for (const std::string& whole : wholes) {
    // Both feeds come at time 0, so a difference can only come from the cut, not from a timeout.
    auto decode = [&](size_t cut) {
      InputDecoder decoder;
      std::vector<TermEvent> out;
      std::vector<InputDecoder::Piece> pieces;
      decoder.feed(whole.substr(0, cut), 0, out, &pieces);
      decoder.feed(whole.substr(cut), 0, out, &pieces);
      decoder.expire(kLater, out, &pieces);
      std::vector<std::tuple<std::string, size_t, bool>> got;
      for (const auto& piece : pieces) got.emplace_back(piece.bytes, piece.events, piece.reply);
      return std::make_pair(out, got);
    };
    // A cut at the full size leaves the second read empty, which is the uncut case.
    const auto expected = decode(whole.size());
    // Comparing cuts with the whole would also pass if both were wrong alike, so the last event is
    // checked by itself: the 'x' after a dropped sequence, or the release at 5;6, which is column
    // 4 and row 5.
    EXPECT_EQ(expected.first.back(), whole.back() == 'x' ? chr('x') : at(4, 5, 0)) << whole;
    for (size_t cut = 1; cut < whole.size(); ++cut) {
      EXPECT_EQ(decode(cut), expected) << "cut at " << cut << " of " << whole;
    }
  }
}

TEST(DecoderSplit, ASequenceInPiecesIsOneEvent) {
  // The cuts fall inside SGR and X10 mouse reports, a CSI key, an SS3 key and a character of three
  // bytes.
  const std::string whole = "\x1b[<0;12;7M\x1b[1;5C\x1bOP\xe2\x82\xac\x1b[M\x20!!";
  const std::vector<TermEvent> expected = {at(11, 6, 1), key(Key::right, kCtrl), key(Key::f1),
                                           chr(U'\u20ac'), at(0, 0, 1)};
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    InputDecoder decoder;
    std::vector<TermEvent> out;
    decoder.feed(whole.substr(0, cut), 0, out);
    // The rest comes 10 ms later, before the Esc timeout, and without expire() in between.
    decoder.feed(whole.substr(cut), 10 * kMillisecond, out);
    EXPECT_EQ(out, expected) << "cut at " << cut;
    // Nothing is left waiting, so there is no time to wake for.
    EXPECT_EQ(decoder.deadline(), kForever);
  }
}

TEST(DecoderTimeout, EscWaitsForWhatFollows) {
  InputDecoder decoder;
  std::vector<TermEvent> out;
  decoder.feed("\x1b", 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(decoder.deadline(), InputDecoder::kEscTimeout);
  // One microsecond early must still give nothing, or an Alt key whose bytes come apart would turn
  // into Esc and a letter.
  decoder.expire(InputDecoder::kEscTimeout - 1, out);
  EXPECT_TRUE(out.empty());
  decoder.feed("x", 20 * kMillisecond, out);
  EXPECT_EQ(out, std::vector<TermEvent>{chr('x', kAlt)});
}

TEST(DecoderTimeout, EscAloneIsEscWhenNothingFollows) {
  InputDecoder decoder;
  std::vector<TermEvent> out;
  decoder.feed("\x1b", 0, out);
  // The deadline itself counts as reached, so the Esc is settled here and the 'x' at 60 ms gets no
  // Alt.
  decoder.expire(InputDecoder::kEscTimeout, out);
  decoder.feed("x", 60 * kMillisecond, out);
  EXPECT_EQ(out, (std::vector<TermEvent>{key(Key::escape), chr('x')}));
  EXPECT_EQ(decoder.deadline(), kForever);
}

TEST(DecoderLearnt, TheTerminalsOwnStringsWin) {
  InputDecoder decoder;
  decoder.learn("\x08", TermKey{Key::backspace});  // kbs=^H
  decoder.learn("\x1b[G", TermKey{Key::f5});       // a string of no built-in meaning
  decoder.learn("\x1b[[A", TermKey{Key::f1});      // the same as built in
  std::vector<TermEvent> out;
  // Built in, 0x08 would be Ctrl+H. The last two bytes are only the start of a learnt string, so
  // they wait and two events come out; the next feed completes the F1.
  decoder.feed("\x08\x1b[G\x1b[", 0, out);
  EXPECT_EQ(out, (std::vector<TermEvent>{key(Key::backspace), key(Key::f5)}));
  decoder.feed("[A", 0, out);
  EXPECT_EQ(out.back(), key(Key::f1));
}

TEST(DecoderLatin1, WithoutUtf8EachByteIsACharacter) {
  InputDecoder decoder(false);
  std::vector<TermEvent> out;
  // In UTF-8 this byte would begin a character of three bytes and wait for the rest. In Latin-1
  // the byte is the code point, so the event comes at once, without expire().
  decoder.feed("\xe9", 0, out);
  EXPECT_EQ(out, std::vector<TermEvent>{chr(U'\u00e9')});
}

// A program that passes keys on gets the bytes of each: every byte once, in order, also those
// that are no key, and a sequence split across reads whole; the terminal's replies are marked.
TEST(DecoderPieces, GiveEveryByteWithTheEventsItMade) {
  InputDecoder decoder;
  std::vector<TermEvent> out;
  std::vector<InputDecoder::Piece> pieces;
  // This read ends in an Esc whose "[A" opens the next one. The two must come out as one piece,
  // counted once.
  decoder.feed("a\x1b[<0;5;6M\x1b[200~x\x1b", 0, out, &pieces);
  decoder.feed("[A\xff\x1b[?1016;1$y\x1b[>41;330;0c\x1b", 10 * kMillisecond, out, &pieces);
  // The last Esc has nothing after it, so its piece appears only on expiry.
  decoder.expire(kLater, out, &pieces);
  std::vector<std::tuple<std::string, size_t, bool>> got;
  for (const auto& piece : pieces) got.emplace_back(piece.bytes, piece.events, piece.reply);
  // A piece with 0 events is still handed over: the 200~ mark and the stray 0xff are no keys and
  // no replies, while the answers ending in $y and c are marked as replies.
  EXPECT_EQ(got, (std::vector<std::tuple<std::string, size_t, bool>>{{"a", 1, false},
                                                                     {"\x1b[<0;5;6M", 1, false},
                                                                     {"\x1b[200~", 0, false},
                                                                     {"x", 1, false},
                                                                     {"\x1b[A", 1, false},
                                                                     {"\xff", 0, false},
                                                                     {"\x1b[?1016;1$y", 0, true},
                                                                     {"\x1b[>41;330;0c", 0, true},
                                                                     {"\x1b", 1, false}}));
  // The pieces' counts add up to the events: a, the mouse, x, Up and Esc.
  EXPECT_EQ(out.size(), 5u);
}

}  // namespace
}  // namespace term
