// The movie rebuild as a plan: what the Convert button reads once, and the tool runs that follow from it,
// each with its folder, the files it must leave and how a failure ends the conversion. Planning does no
// I/O and touches no widget; MovieRebuild.cpp runs the plan.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "moviedit/TextIds.h"
#include "platform/dialogs.h"

// Everything the rebuild depends on, read from the window before anything runs.
struct RebuildInputs {
    QString sourceFile;            // the source box's text
    bool openedSource = false;     // chosen or typed and found: only then can its sound be taken
    bool edited = false;           // frames were edited: the video is rebuilt from the frame files
    QString sourceCopyName;        // base name of the source's work copy
    QString appDir;                // application folder, short form
    QString workDir;               // work folder: where the runs start and their files lie
    QString shortWorkDir;          // its short form, as the commands name it
    QString toolsDir;              // where the sound runs start
    QString width, height;         // output size in pixels, checked whole numbers
    QString videoRate, audioRate;  // kbit/s, checked whole numbers
    QString outputFolder, outputName;
    QString stepLabel;  // the conversion's progress label and its number of steps
    int stepTotal = 0;
};

// How a failed run ends the conversion: with an error message (by index) in a box with the icon, or
// quietly when message is below 0. Either way the conversion's clean-up follows.
struct RebuildEnd {
    int message = -1;
    int icon = dlg::NoIcon;

    static RebuildEnd quietly() { return {}; }
    static RebuildEnd critical(int message) { return {message, dlg::Critical}; }
    static RebuildEnd exclamation(int message) { return {message, dlg::Exclamation}; }
};

struct RebuildStep {
    // Whether the source's sound came out of its work copy decides between the sound runs and the silent
    // multiplex; the other runs do not depend on it.
    enum class Sound { Either, With, Without };
    Sound only = Sound::Either;
    int progressStep = 0;      // the progress step the run belongs to, from 1
    QString caption;           // the progress window's caption during the run
    QString command;           // the tool command, after the interpreter prefix
    QString folder;            // the run's current folder
    QStringList outputs;       // files the run must leave in its folder, not empty
    bool statusJudged = true;  // false: the run's status tells nothing (a source without sound fails it)
    // A decoder that meets a damaged stream keeps what it could decode and says so: when every output is
    // there, they decide, as they do when the frames are extracted.
    bool keepsWhatItCould = false;
    RebuildEnd failed;         // the tool failed
    RebuildEnd missing;        // the tool ended well but an output is missing or empty
    QStringList movedToWork;   // outputs moved from the run's folder into the work folder afterwards
    QStringList removedAfter;  // files of the run's folder deleted afterwards
};

struct RebuildPlan {
    QString baseName;         // names the work files of the run
    bool fromFrames = false;  // the video comes from the frame files (else straight from the source)
    QString workCopy;         // the source's copy in the work folder
    bool copySource = false;  // false: the copy is the one the extraction converted (an AVI source)
    QString soundFile;        // the source's split sound: present and not empty means it has sound; empty
                              // when the source's sound is never taken
    QString target;           // the delivered movie
    QVector<RebuildStep> steps;
};

RebuildPlan planRebuild(const RebuildInputs& in);

// The base name of a rebuild's work files when no source was chosen or found.
inline constexpr char kUnopenedBaseName[] = "nothing";
