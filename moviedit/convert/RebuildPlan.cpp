// The rebuild's tool runs in order. The video at source size comes from the frames when they were edited,
// else straight from the source; it is decoded, resized and encoded; the source's sound, when it has any,
// is re-encoded; both are multiplexed. A failed tool ends the conversion with the message of its part:
// the video runs with error 4 (error 5 for the encoder), the sound and the multiplexer with error 6.
#include "moviedit/convert/RebuildPlan.h"

#include "moviedit/TextIds.h"
#include "moviedit/convert/SourcePaths.h"
#include "moviedit/convert/StepCaptions.h"
#include "moviedit/convert/ToolCommands.h"

namespace {

constexpr char kMovieExtension[] = ".mpg";

using Sound = RebuildStep::Sound;

const RebuildEnd kQuietly = RebuildEnd::quietly();
const auto critical = &RebuildEnd::critical;

}  // namespace

RebuildPlan planRebuild(const RebuildInputs& in) {
    RebuildPlan plan;
    plan.baseName = in.openedSource ? in.sourceCopyName : QString::fromLatin1(kUnopenedBaseName);
    // Without a source that was chosen or found, the work files are not known to be its own: the video
    // comes from the frames, without sound.
    plan.fromFrames = in.edited || !in.openedSource;
    plan.workCopy = in.workDir + "/" + in.sourceCopyName + kMovieExtension;
    plan.copySource = !sourcepath::isAvi(in.sourceFile);
    if (in.openedSource) plan.soundFile = in.workDir + "/" + plan.baseName + ".mp2";
    plan.target = in.outputFolder + "/" + in.outputName + kMovieExtension;

    const QString& W = plan.baseName;
    const toolcmd::RebuildCommands c(in.appDir, in.shortWorkDir, W);
    auto add = [&](int progressStep, const QString& command, const QString& folder, QStringList outputs,
                   RebuildEnd failed, RebuildEnd missing) -> RebuildStep& {
        RebuildStep s;
        s.progressStep = progressStep;
        s.caption = captions::stepText(in.stepLabel, progressStep, in.stepTotal);
        s.command = command;
        s.folder = folder;
        s.outputs = std::move(outputs);
        s.failed = failed;
        s.missing = missing;
        plan.steps.push_back(s);
        return plan.steps.back();
    };
    const QString& work = in.workDir;

    if (plan.fromFrames) {
        add(1, c.framesToTga(), work, {"f0.tga"}, critical(kErrorVideoFailed), critical(kErrorVideoFailed));
        add(1, c.encodeTga(), work, {W + ".m1v"}, critical(kErrorVideoFailed), kQuietly);
    } else {
        add(1, c.splitVideo(), work, {W + ".m1v"}, critical(kErrorVideoFailed), kQuietly);
    }
    add(2, c.decodeVideo(), work, {"f0.Y", "f0.U", "f0.V"}, critical(kErrorVideoFailed), kQuietly)
        .keepsWhatItCould = true;
    add(3, c.scaleFrames(in.width, in.height, in.videoRate, in.audioRate), work, {W + ".txt"},
        critical(kErrorVideoFailed), critical(kErrorVideoFailed));
    // The encoder is handed the parameter file by its name alone: it runs beside it.
    add(4, c.encodeVideo(W + ".txt"), work, {"output.m1v"}, critical(kErrorEncoderFailed),
        RebuildEnd::exclamation(kErrorEncoderFailed));
    // A source without sound makes the sound split fail: the sound file decides, not its status.
    add(5, c.splitSound(), work, {}, kQuietly, kQuietly).statusJudged = false;

    if (in.openedSource) {
        RebuildStep& decode = add(6, c.decodeSound(), in.toolsDir, {"temp.dec"}, critical(kErrorMovieFailed),
                                  critical(kErrorMovieFailed));
        decode.only = Sound::With;
        decode.keepsWhatItCould = true;
        RebuildStep& encode = add(7, c.encodeSound(in.audioRate), in.toolsDir, {"output.mp2"},
                                  critical(kErrorMovieFailed), critical(kErrorMovieFailed));
        encode.only = Sound::With;
        encode.movedToWork = QStringList{"output.mp2"};
        encode.removedAfter = QStringList{"temp.dec"};
        add(8, c.multiplex(true), work, {"output.mpg"}, critical(kErrorMovieFailed),
            critical(kErrorMovieFailed))
            .only = Sound::With;
    }
    add(8, c.multiplex(false), work, {"output.mpg"}, critical(kErrorMovieFailed), critical(kErrorMovieFailed))
        .only = Sound::Without;
    return plan;
}
