// Rules of the segment list: names, reordering and which list buttons a list state allows.
#pragma once

#include <QString>
#include <QStringList>

namespace soundloft {

// What the name question's answer leads to, checked in this order. Reserved: the list file would be one of
// the program's own working files in the list folder, which a join overwrites and deletes. NotAFileName:
// the name would reach outside the list folder. TooLong: its list file's name is more than a folder holds.
enum class NameCheck { Accept, HasBlank, Empty, Reserved, NotAFileName, TooLong, Duplicate };
NameCheck checkSegmentName(const QString& answer, const QStringList& names, const QStringList& reserved = {});

// Moves the item at index one place up or down; returns its new index (unchanged when it cannot move).
int moveItemUp(QStringList* names, int index);
int moveItemDown(QStringList* names, int index);

// Enabled states the list timer sets.
struct ListButtonStates {
    bool join = false;  // both joins and delete-all: more than one item
    bool playOrDelete = false;
    bool up = false;
    bool down = false;
};
ListButtonStates listButtonStates(int count, int selected);

// True when a name can only name a file inside the list folder (no folder separators, not "." or "..").
bool isPlainFileName(const QString& name);
// The list file of an item inside the list folder; "" for a name that would reach outside it, so that
// no save or delete ever touches a file elsewhere.
QString listFilePath(const QString& listFolder, const QString& name);

}  // namespace soundloft
