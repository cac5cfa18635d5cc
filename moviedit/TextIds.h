// Indices into the movie editor's language tables, named after their English texts (lang/English.txt,
// section 3 and titles 2.2), and the error codes of ShowErrorCode. Every language file keeps these
// positions, so an index here is the same text in each language.
#pragma once

// Prompts: questions in message boxes (getPrompt).
constexpr int kPromptSaveChanges = 0;    // the current frame changed: save it? (Yes/No/Cancel)
constexpr int kPromptDiscardFrames = 1;  // frames of an earlier extraction will be deleted
constexpr int kPromptReplacePreset = 2;  // a preset of that name exists (OK/Cancel)
constexpr int kPromptLongOperation = 4;  // the operation can take several minutes: start it?
constexpr int kPromptReplaceFiles = 5;   // files to be written already exist: replace them?

// Error messages (getErrorMsg).
constexpr int kErrorNotPositive = 0;
constexpr int kErrorNoSource = 1;
constexpr int kErrorNoTarget = 2;       // output folder or name empty
constexpr int kErrorSettingsEmpty = 3;  // a bit rate or an output size empty
constexpr int kErrorVideoFailed = 4;    // a tool that makes the video failed
constexpr int kErrorEncoderFailed = 5;
constexpr int kErrorMovieFailed = 6;
constexpr int kErrorCannotDelete = 10;
constexpr int kErrorExtractionFailed = 11;
constexpr int kErrorNoRoomForSource = 13;  // the work folder follows on its own line
constexpr int kErrorSourceMissing = 14;    // a typed source path names no file
constexpr int kErrorSettingsDamaged = 15;
constexpr int kErrorSettingsNotSaved = 16;
constexpr int kErrorPictureNotLoaded = 17;
constexpr int kErrorFrameNotSaved = 21;
constexpr int kErrorSourceNotOpened = 22;
constexpr int kErrorDrawingFailed = 23;
constexpr int kErrorPresetListFull = 24;
constexpr int kErrorPresetNameMissing = 25;
constexpr int kErrorJpegWriteFailed = 26;  // shown alone
constexpr int kErrorJpegInitFailed = 27;   // shown with ": " and the encoder's status
constexpr int kErrorAlreadyRunning = 28;
constexpr int kErrorWorkFolderNotWritable = 30;
constexpr int kErrorOutOfRange = 31;
constexpr int kErrorMovieDamaged = 33;  // frames kept from a damaged movie; the tools' words follow
constexpr int kErrorRateReached = 34;   // the movie is kept; its video's rate follows
// the source is larger than the file-size limit the program runs with; the work folder follows
constexpr int kErrorOverFileSizeLimit = 35;
constexpr int kErrorConvertedDamaged = 36;  // a movie made from a damaged source; the tools' words follow

// Error codes of ShowErrorCode; each shows the message beside it, code 0 (a described failure) none.
constexpr int kCodeDescribed = 0;
constexpr int kCodeSaveFailed = 1;     // kErrorFrameNotSaved
constexpr int kCodeOpenFailed = 3;     // kErrorSourceNotOpened
constexpr int kCodeDrawingFailed = 4;  // kErrorDrawingFailed

// Interface strings: captions, tool tips and dialog titles (getInterfaceStr).
constexpr int kTextFileMenu = 0;
constexpr int kTextOpen = 2;
constexpr int kTextSaveFrame = 4;    // tool tip of Save Current Frame
constexpr int kTextSaveFrameAs = 5;  // menu item, and the Save As dialog's title
constexpr int kTextExit = 8;
constexpr int kTextEditMenu = 9;
constexpr int kTextUndo = 10;
constexpr int kTextRedo = 11;
constexpr int kTextFormatMenu = 12;
constexpr int kTextBorderStyle = 13;
constexpr int kTextFirstBorderStyle = 14;  // Solid, then the other four styles in menu order
constexpr int kTextForeColor = 19;
constexpr int kTextFillColor = 20;
constexpr int kTextFont = 21;
constexpr int kTextAbout = 22;  // the About menu, its item and the About window's caption
constexpr int kTextMainTitle = 23;
constexpr int kTextFirstTab = 24;  // the three tab captions in tab order
constexpr int kTextInputSource = 27;
constexpr int kTextFrameSequence = 28;
constexpr int kTextFrameEditor = 29;
constexpr int kTextFrame = 30;
constexpr int kTextFrames = 31;
constexpr int kTextSourceFile = 32;
constexpr int kTextOutputFolder = 33;
constexpr int kTextSameAsSource = 34;
constexpr int kTextOutputName = 35;
constexpr int kTextSourcePlayer = 36;
constexpr int kTextBrowse = 37;
constexpr int kTextExtractFrames = 38;
constexpr int kTextFirst = 39;
constexpr int kTextJump = 40;
constexpr int kTextBackward = 41;
constexpr int kTextForward = 42;
constexpr int kTextEnd = 43;
constexpr int kTextPreviewOutput = 44;
constexpr int kTextSpeed = 45;
constexpr int kTextFast = 46;
constexpr int kTextSlow = 47;
constexpr int kTextOutput = 48;
constexpr int kTextReset = 49;
constexpr int kTextStart = 50;
constexpr int kTextStop = 51;
constexpr int kTextConvertMovie = 52;
constexpr int kTextBitRate = 53;
constexpr int kTextAudio = 54;
constexpr int kTextVideo = 55;
constexpr int kTextOutputSize = 56;
constexpr int kTextPixels = 57;
constexpr int kTextWidth = 58;
constexpr int kTextHeight = 59;
constexpr int kTextAspectRatio = 60;
constexpr int kTextSettings = 61;  // its button, and the presets window's caption
constexpr int kTextSetAsDefault = 62;
constexpr int kTextConvert = 63;
constexpr int kTextPencil = 64;  // tool tips of the drawing tools, 64 to 72
constexpr int kTextEraser = 65;
constexpr int kTextLine = 66;
constexpr int kTextArrow = 67;
constexpr int kTextRectangle = 68;
constexpr int kTextRoundedRectangle = 69;
constexpr int kTextEllipse = 70;
constexpr int kTextPolygon = 71;
constexpr int kTextTextTool = 72;
constexpr int kTextVersion = 73;     // the About window's second label
constexpr int kTextExtracting = 76;  // progress window: the extraction step label
constexpr int kTextConverting = 77;  // progress window: the conversion step label
constexpr int kTextProgressCancel = 78;
constexpr int kTextPresetName = 79;
constexpr int kTextPresetLoad = 80;
constexpr int kTextPresetSave = 81;
constexpr int kTextPresetDelete = 82;
constexpr int kTextPresetCancel = 83;
constexpr int kTextChooseOutputFolder = 84;
constexpr int kTextOpenSourceMovie = 85;

// Titles shared with the audio editor (title()).
constexpr int kTitleSaveFrame = 3;  // "Orvane - Save Frame", the save question's title
