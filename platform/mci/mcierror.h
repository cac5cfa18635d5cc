// Result codes of the command layer and their texts. Numbers follow the classic multimedia command
// numbering, so callers that compare against them or print them see familiar values; 0 is success.
#pragma once

#include <QString>

namespace filesafe {
enum class ReadError;
}

namespace mci {

enum Error : int {
    NoError = 0,
    InvalidDeviceId = 257,
    UnrecognizedKeyword = 259,
    UnrecognizedCommand = 261,
    Hardware = 262,
    InvalidDeviceName = 263,
    OutOfMemory = 264,
    CannotLoadDriver = 266,
    MissingCommandString = 267,
    BadInteger = 270,
    MissingParameter = 273,
    UnsupportedFunction = 274,
    FileNotFound = 275,
    OutOfRange = 282,
    FileNotSaved = 286,
    DeviceTypeRequired = 287,
    DuplicateAlias = 289,
    BadConstant = 290,
    MissingDeviceName = 292,
    BadTimeFormat = 293,
    NoClosingQuote = 294,
    DuplicateFlags = 295,
    InvalidFile = 296,
    NewRequiresAlias = 299,
    NonapplicableFunction = 302,
    FilenameRequired = 304,
    ExtraCharacters = 305,
    WaveOutputsUnsuitable = 326,
    WaveInputsUnsuitable = 328,
    WaveSetInputInUse = 323,
    SequencerNoMidiPresent = 343,
};

// A readable sentence for a result code; an unknown code gets a generic text naming the number.
QString errorString(int code);

// The result code of a bounded file read: 0, FileNotFound (missing, unreadable, not a regular file) or
// OutOfMemory (larger than the bound).
int readResult(filesafe::ReadError error);

// How a command sent with "notify" ended, as delivered to the notification signal.
enum NotifyStatus : int { NotifySuccessful = 1, NotifySuperseded = 2, NotifyAborted = 4, NotifyFailure = 8 };

}  // namespace mci
