// Texts of the command layer's result codes.
#include "platform/mci/mcierror.h"

#include "filesafe/filesafe.h"

namespace mci {

// Gives one fixed sentence per Error value, worded for the person who sees it rather than with the
// code's name. The NotifyStatus values are a separate set and are not described here. The classic
// numbers are not contiguous, so the switch names each code rather than indexing a table.
QString errorString(int code) {
    switch (code) {
        case NoError:
            return QStringLiteral("The command completed successfully.");
        case InvalidDeviceId:
            return QStringLiteral("The device identifier is not valid.");
        case UnrecognizedKeyword:
            return QStringLiteral("The command contains a keyword that is not known.");
        case UnrecognizedCommand:
            return QStringLiteral("The command is not known.");
        case Hardware:
            return QStringLiteral("The sound device reported a problem.");
        case InvalidDeviceName:
            return QStringLiteral("The device is not open or its name is not known.");
        case OutOfMemory:
            return QStringLiteral("There is not enough memory for this command.");
        case CannotLoadDriver:
            return QStringLiteral("The device could not be set up.");
        case MissingCommandString:
            return QStringLiteral("No command was given.");
        case BadInteger:
            return QStringLiteral("A whole number in the command is not valid.");
        case MissingParameter:
            return QStringLiteral("The command needs a value that is missing.");
        case UnsupportedFunction:
            return QStringLiteral("The device cannot carry out this command.");
        case FileNotFound:
            return QStringLiteral("The file cannot be found.");
        case OutOfRange:
            return QStringLiteral("A value in the command is out of range.");
        case FileNotSaved:
            return QStringLiteral("The file could not be saved.");
        case DeviceTypeRequired:
            return QStringLiteral("The device type must be given.");
        case DuplicateAlias:
            return QStringLiteral("The alias is already used by an open device.");
        case BadConstant:
            return QStringLiteral("A value in the command is not one the device knows.");
        case MissingDeviceName:
            return QStringLiteral("The command does not name a device.");
        case BadTimeFormat:
            return QStringLiteral("The time format is not valid.");
        case NoClosingQuote:
            return QStringLiteral("A quoted text in the command has no closing quote.");
        case DuplicateFlags:
            return QStringLiteral("A keyword is given more than once.");
        case InvalidFile:
            return QStringLiteral("The file is not in a format the device can use.");
        case NewRequiresAlias:
            return QStringLiteral("A new element must be opened with an alias.");
        case NonapplicableFunction:
            return QStringLiteral("The command does not apply in the device's state.");
        case FilenameRequired:
            return QStringLiteral("A file name must be given.");
        case ExtraCharacters:
            return QStringLiteral("The command has text left over after its values.");
        case WaveOutputsUnsuitable:
            return QStringLiteral("No sound output can play this wave format.");
        case WaveInputsUnsuitable:
            return QStringLiteral("No sound input can record this wave format.");
        case WaveSetInputInUse:
            return QStringLiteral("The format cannot change while the element holds sound.");
        case SequencerNoMidiPresent:
            return QStringLiteral("No MIDI synthesizer is available.");
        // Any number outside the enumerators, including a negative one or a notification status
        // passed by mistake, gets the generic text: 999 reads "Unknown multimedia error 999.".
        default:
            return QStringLiteral("Unknown multimedia error %1.").arg(code);
    }
}

// Turns a bounded read's outcome into a command result. TooLarge becomes OutOfMemory, since the
// bound is what the reader will hold in memory. Every other failure becomes FileNotFound: a
// missing file, one that is not regular, or one that cannot be read. The code alone no longer
// tells these apart, so any detail has to come from the read's own reason text.
int readResult(filesafe::ReadError error) {
    switch (error) {
        case filesafe::ReadError::None:
            return NoError;
        case filesafe::ReadError::TooLarge:
            return OutOfMemory;
        default:
            return FileNotFound;
    }
}

}  // namespace mci
