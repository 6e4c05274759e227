/*
 * Converts VST3 text to UTF-8 and fits text into byte limits without splitting a character. The
 * limits count bytes, so copyUtf8ToHost and shortParamName both rely on utf8Start, which moves a
 * cut back to a sequence boundary. utf8WholeSequences covers the opposite case, text that arrives
 * already cut. Nothing here keeps state between calls: results depend on the arguments and the
 * constant abbreviation table.
 */
#include "platform/vst2/src/Vst2ParamText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace Velkaro::Vst2 {
namespace {

void appendUtf8 (std::string& out, char32_t code)
{
	if (code < 0x80)
		out += static_cast<char> (code);
	else if (code < 0x800)
	{
		out += static_cast<char> (0xC0 | (code >> 6));
		out += static_cast<char> (0x80 | (code & 0x3F));
	}
	else if (code < 0x10000)
	{
		// Each branch takes six bits per continuation byte and puts the rest in the lead byte:
		// U+20AC comes here and gives E2 82 AC.
		out += static_cast<char> (0xE0 | (code >> 12));
		out += static_cast<char> (0x80 | ((code >> 6) & 0x3F));
		out += static_cast<char> (0x80 | (code & 0x3F));
	}
	else
	{
		out += static_cast<char> (0xF0 | (code >> 18));
		out += static_cast<char> (0x80 | ((code >> 12) & 0x3F));
		out += static_cast<char> (0x80 | ((code >> 6) & 0x3F));
		out += static_cast<char> (0x80 | (code & 0x3F));
	}
}

// Words and phrases of the parameters' names with their short forms (empty:
// left out), tried in this order at each word.
struct Abbreviation
{
	const char* words;
	const char* shortForm;
};
// The first match wins, so a phrase must stand before an entry for one of its opening words: with
// "Smooth" ahead of "Smooth Time Delay" the phrase would never be reached. Matching is by whole
// word and exact case.
constexpr Abbreviation kAbbreviations[] = {
    {"Smooth Time Delay", "SmthTDly"},
    {"Phaser LFO", "PhsLFO"},
    {"Modulations", "Mod"},
    {"Side Chain", "SC"},
    {"Amount", "Amt"},
    {"Activated", "On"},
    {"Key Tracking", "KeyTrk"},
    {"Frequency", "Freq"},
    {"Compensated", "Comp"},
    {"Compressor", "Compr"},
    {"Stereo Panner", "Panner"},
    {"Multiband Splitter", "Split"},
    {"Crossover", "Xover"},
    {"Plate Reverb", "Plate"},
    {"Smooth", "Smth"},
    {"Un Synced", "Unsync"},
    {"Synced", "Sync"},
    {"(Unlinked)", "(Unl)"},
    {"Feedback", "Fdbk"},
    {"Polarity", "Pol"},
    {"Reduction", "Red"},
    {"Measure", "Meas"},
    {"Velocity", "Vel"},
    {"Release", "Rel"},
    {"Sustain", "Sus"},
    {"Attack", "Att"},
    {"Resonance", "Reso"},
    {"Keyboard", "Key"},
    {"Bit Crusher", "BitCrush"},
    {"Overdrive", "Drive"},
    {"Filter", "Flt"},
    {"Delay", "Dly"},
    {"Stretch", "Str"},
    {"Excursion", "Exc"},
    {"to", ""},
    {"Control", "Ctl"},
    {"Stereo", "St"},
    {"Follow", "Flw"},
    {"Linked", "Lnk"},
    {"Spread", "Sprd"},
    {"Flanger Chorus", "FlgChorus"},
};

std::vector<std::string> splitWords (const std::string& text)
{
	std::vector<std::string> words;
	size_t start = 0;
	while (start <= text.size ())
	{
		// Without another space find gives npos, which min turns into the text's size; start then
		// passes the size and ends the loop. Runs of spaces give no empty words.
		const size_t end = std::min (text.find (' ', start), text.size ());
		if (end > start)
			words.push_back (text.substr (start, end - start));
		start = end + 1;
	}
	return words;
}

// A modulation slot's number word ("Dst3", "Src11").
bool isSlotWord (const std::string& word)
{
	// The size test comes first because word[3] is read below. Only the first character after the
	// prefix has to be a digit.
	return word.size () > 3 && (word.compare (0, 3, "Dst") == 0 || word.compare (0, 3, "Src") == 0) &&
	       std::isdigit (static_cast<unsigned char> (word[3])) != 0;
}

} // namespace

std::string utf8FromVst3 (const Steinberg::Vst::TChar* text)
{
	std::string out;
	if (text == nullptr)
		return out;
	constexpr size_t kMaxUnits = 128;
	// Stops at the terminator or after 128 units, so a full String128 without a terminator is not
	// read past its end.
	for (size_t i = 0; i < kMaxUnits && text[i] != 0; ++i)
	{
		const auto unit = static_cast<char32_t> (static_cast<char16_t> (text[i]));
		if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < kMaxUnits)
		{
			const auto low = static_cast<char32_t> (static_cast<char16_t> (text[i + 1]));
			if (low >= 0xDC00 && low < 0xE000)
			{
				// The high half carries the upper ten bits: D83D DE00 gives 0x10000 + 0xF400 +
				// 0x200 = U+1F600. The extra increment skips the low half, which would otherwise
				// be read again as an unpaired unit.
				appendUtf8 (out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
				++i;
				continue;
			}
		}
		appendUtf8 (out, unit >= 0xD800 && unit < 0xE000 ? char32_t {0xFFFD} : unit);
	}
	return out;
}

std::string utf8Start (const std::string& text, size_t bytes)
{
	if (text.size () <= bytes)
		return text;
	// text[length] is the first byte left out. For "aé" (61 C3 A9) and 2 bytes it is A9, a
	// continuation byte, so length drops to 1, where C3 starts a sequence, and "a" remains.
	size_t length = bytes;
	// The cut falls before a lead byte, never among continuation bytes.
	while (length > 0 && (static_cast<unsigned char> (text[length]) & 0xC0) == 0x80)
		--length;
	return text.substr (0, length);
}

std::string utf8WholeSequences (const std::string& text)
{
	// The last lead byte, and how many bytes its sequence needs.
	size_t lead = text.size ();
	while (lead > 0 && (static_cast<unsigned char> (text[lead - 1]) & 0xC0) == 0x80)
		--lead;
	// lead is one past the lead byte's index, so 0 means the text is empty or holds continuation
	// bytes only; it is returned as it is.
	if (lead == 0)
		return text;
	const auto byte = static_cast<unsigned char> (text[lead - 1]);
	// The lead byte's top bits give the sequence length; a byte that fits no pattern counts as 1
	// and is kept. For 61 E2 82 the lead E2 needs 3 bytes but only 2 are there, so the text is cut
	// to "a".
	const size_t needed = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
	return text.size () - (lead - 1) < needed ? text.substr (0, lead - 1) : text;
}

void copyUtf8ToHost (char* dest, size_t size, const std::string& text)
{
	// A size of 0 must leave here: size - 1 below would wrap to a huge limit, and there would be
	// no room for the terminator.
	if (dest == nullptr || size == 0)
		return;
	const std::string fitting = utf8Start (text, size - 1);
	std::memcpy (dest, fitting.data (), fitting.size ());
	dest[fitting.size ()] = '\0';
}

std::string shortParamName (const std::string& name, size_t bytes)
{
	// Once a name is too long, every word is looked up, even if one abbreviation would have made
	// it fit: "Filter Frequency Amount" at 12 bytes becomes "Flt Freq Amt".
	if (name.size () <= bytes)
		return name;
	const std::vector<std::string> words = splitWords (name);
	std::string shortened;
	const auto add = [&] (const std::string& word) {
		// An empty short form adds neither a word nor a space, so a filler word leaves no double
		// space behind.
		if (word.empty ())
			return;
		if (! shortened.empty ())
			shortened += ' ';
		shortened += word;
	};
	for (size_t i = 0; i < words.size ();)
	{
		// "Control Dst3" and "Audio Src2" become "CDst3" and "ASrc2".
		if ((words[i] == "Control" || words[i] == "Audio") && i + 1 < words.size () && isSlotWord (words[i + 1]))
		{
			add (words[i].substr (0, 1) + words[i + 1]);
			i += 2;
			continue;
		}
		bool replaced = false;
		for (const Abbreviation& abbreviation : kAbbreviations)
		{
			const std::vector<std::string> phrase = splitWords (abbreviation.words);
			// Too few words are left for this phrase; comparing them would read past the end of
			// words.
			if (i + phrase.size () > words.size ())
				continue;
			bool matches = true;
			for (size_t k = 0; k < phrase.size () && matches; ++k)
				matches = words[i + k] == phrase[k];
			if (! matches)
				continue;
			add (abbreviation.shortForm);
			i += phrase.size ();
			replaced = true;
			break;
		}
		if (! replaced)
			add (words[i++]);
	}
	// What still does not fit is left off at the last whole word; a first
	// word longer than the room is cut between characters.
	std::string fitting = utf8Start (shortened, bytes);
	// A space right after the cut means it fell at a word's end and nothing more goes. "Flt Freq
	// Amt" at 8 bytes keeps "Flt Freq"; at 7 it is cut to "Flt Fre" and then back to "Flt".
	if (fitting.size () < shortened.size () && shortened[fitting.size ()] != ' ')
	{
		const size_t lastSpace = fitting.rfind (' ');
		if (lastSpace != std::string::npos)
			fitting.resize (lastSpace);
	}
	while (! fitting.empty () && fitting.back () == ' ')
		fitting.pop_back ();
	return fitting;
}

} // namespace Velkaro::Vst2
