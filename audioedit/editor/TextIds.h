// Indices into the audio editor's language tables (AudioTexts), named after their English texts
// (lang/English.txt, sections 1, 2.2 and 6). Every language file keeps these positions.
#pragma once

namespace soundloft {

// Prompts, promptStrings (P).
constexpr int kPromptWindowTitle = 0;  // shown after "Orvane"
constexpr int kPromptSegmentName = 1;
constexpr int kPromptDone = 3;  // after every save, join and encode
constexpr int kPromptDeleteList = 4;
constexpr int kPromptEndProgram = 5;
constexpr int kPromptNameListed = 7;
constexpr int kPromptBackgroundMusic = 11;

// Messages, messageTableA (A) and messageTableB (B).
constexpr int kMessageRateTooLow = 0;       // A: %1 the file's sample rate, %2 the lowest one played
constexpr int kMessageSelectListItem = 19;  // A
constexpr int kMessageInBeforeOut = 40;     // A
constexpr int kMessageInvalidEntry = 1;     // B: a name with a blank, or a time beyond the end
constexpr int kMessageReplaceFile = 2;      // B: the file follows on its own line; Yes/No, No the default
constexpr int kMessageOpenSource = 3;       // B: below the file when it is the sound open in the editor
constexpr int kMessageReservedName = 4;     // B
constexpr int kMessageNameNotAFile = 5;     // B: a name with / or \, or . or ..
constexpr int kMessageNameTooLong = 6;      // B
constexpr int kMessageNotAdded = 7;         // B: the file and the reason follow
constexpr int kMessageDeleteJoined = 8;     // B: Yes/No, No the default; the joined items follow

// Titles (T).
constexpr int kTitleOpen = 2;  // the Open menu, also the start of "Open(wav)", ...

// Captions, captionStrings (C).
constexpr int kCaptionMarks = 4;
constexpr int kCaptionMarkIn = 6;
constexpr int kCaptionMarkOut = 7;
constexpr int kCaptionBitRate = 8;
constexpr int kCaptionGoTo = 9;
constexpr int kCaptionPosition = 10;
constexpr int kCaptionTime = 11;
constexpr int kCaptionSegment = 12;
constexpr int kCaptionHours = 13;
constexpr int kCaptionMinutes = 14;
constexpr int kCaptionSeconds = 15;
constexpr int kCaptionSet = 16;
constexpr int kCaptionPlayer = 17;
constexpr int kCaptionRecorder = 24;  // shown after "Orvane"
constexpr int kCaptionPlayFrom = 25;
constexpr int kCaptionStatistics = 26;

// Menu captions and tool tips, menuTextTable (M).
constexpr int kMenuFile = 53;
constexpr int kMenuExit = 55;
constexpr int kMenuOption = 76;
constexpr int kMenuLanguage = 77;
constexpr int kMenuFirstLanguage = 78;  // English, French, German, Italian, Spanish, T. Chinese
constexpr int kMenuHelp = 84;
constexpr int kMenuHelpTopics = 86;
constexpr int kMenuAbout = 87;
constexpr int kTipPlay = 162;
constexpr int kTipPause = 163;
constexpr int kTipStop = 164;
constexpr int kTipCutSegment = 263;
constexpr int kTipDelete = 265;
constexpr int kTipSaveAs = 266;  // followed by " wav" or " MP3"
constexpr int kTipMarkIn = 292;
constexpr int kTipMarkOut = 293;
constexpr int kTipAddToList = 413;
constexpr int kMenuSimplifiedChinese = 425;
constexpr int kMenuRussian = 453;

}  // namespace soundloft
