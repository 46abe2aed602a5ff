// The level history's feed: the queue between the audio thread and the editor, and the frames
// the processor publishes into it.

#include "state/MeterFrameQueue.h"
#include "plugin/Processor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cp
{
namespace
{

std::vector<MeterFrame> drain (MeterFrameQueue& queue)
{
    std::vector<MeterFrame> frames;
    MeterFrame chunk[7];

    for (int n; (n = queue.pop (chunk, 7)) > 0;)
        frames.insert (frames.end(), chunk, chunk + n);

    return frames;
}

TEST (MeterFrameQueue, KeepsOrderAndDropsNewFramesWhenFull)
{
    MeterFrameQueue queue;
    queue.prepare (48000.0);

    EXPECT_EQ (queue.getFrameLength(), 240);
    EXPECT_DOUBLE_EQ (queue.getFramesPerSecond(), 200.0);

    const auto offered = MeterFrameQueue::capacity + 30;
    int pushed = 0;
    for (int i = 0; i < offered; ++i)
        pushed += queue.push ({ (float) -i, 0.0f, 0.0f }) ? 1 : 0;

    EXPECT_GE (pushed, 200) << "a second of frames fits";
    EXPECT_EQ (queue.getNumDropped(), offered - pushed);

    const auto frames = drain (queue);
    ASSERT_EQ ((int) frames.size(), pushed);

    for (int i = 0; i < pushed; ++i)
        EXPECT_EQ (frames[(size_t) i].inputDb, (float) -i) << "the oldest first, the newest dropped";

    EXPECT_TRUE (queue.push ({}));
    EXPECT_EQ (drain (queue).size(), 1u);
}

TEST (MeterFrameQueue, APrepareAtAnotherRateLeavesTheQueuedFramesToTheReader)
{
    // The host prepares again while the editor still has frames to read: they stay, in order, and
    // the frames that follow are as long as the new rate makes them.
    MeterFrameQueue queue;
    queue.setListening (true);
    queue.prepare (44100.0);
    EXPECT_EQ (queue.getFrameLength(), 221);

    for (int i = 0; i < 3; ++i)
        queue.push ({ (float) -i, 0.0f, 0.0f });

    queue.prepare (96000.0);
    EXPECT_EQ (queue.getFrameLength(), 480);
    EXPECT_DOUBLE_EQ (queue.getFramesPerSecond(), 200.0);

    for (int i = 3; i < 5; ++i)
        queue.push ({ (float) -i, 0.0f, 0.0f });

    const auto frames = drain (queue);
    ASSERT_EQ (frames.size(), 5u);

    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ (frames[i].inputDb, -(float) i);
}

TEST (MeterFrameQueue, AListenerStartsFromFreshFrames)
{
    // What a closed graph left unread is not shown when the graph opens again.
    MeterFrameQueue queue;
    queue.prepare (48000.0);
    queue.setListening (true);

    for (int i = 0; i < 5; ++i)
        queue.push ({ -1.0f, 0.0f, 0.0f });

    queue.setListening (false);
    queue.setListening (true);
    queue.push ({ -2.0f, 0.0f, 0.0f });

    const auto frames = drain (queue);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].inputDb, -2.0f);
}

TEST (MeterFrames, TheProcessorPublishesAFrameEveryFewMillisecondsOnlyWhileSomeoneListens)
{
    Processor processor; // -18 dB, 3:1: a -6 dBFS tone is compressed
    processor.prepareToPlay (48000.0, 512);

    const auto tone = test::sine (0.5f, 1000.0, 48000.0, 48000);
    test::processInBlocks (processor, { tone, tone }, 512);
    EXPECT_TRUE (drain (processor.meterFrames).empty()) << "nobody listens: nothing is published";

    processor.meterFrames.setListening (true);

    // A second in blocks of every size, some longer and some shorter than a frame.
    for (const auto blockSize : { 512, 17, 240, 100 })
    {
        SCOPED_TRACE (blockSize);
        const auto seconds = test::sine (0.5f, 1000.0, 48000.0, 48000);
        std::vector<MeterFrame> frames;

        for (int start = 0; start < 48000; start += blockSize)
        {
            const auto end = std::min (48000, start + blockSize);
            const std::vector<float> part (seconds.begin() + start, seconds.begin() + end);
            test::processInBlocks (processor, { part, part }, blockSize);
            const auto drained = drain (processor.meterFrames);
            frames.insert (frames.end(), drained.begin(), drained.end());
        }

        EXPECT_NEAR ((double) frames.size(), 200.0, 1.0);

        for (const auto& frame : frames)
        {
            EXPECT_NEAR (frame.inputDb, -6.02f, 0.1f);
            EXPECT_NEAR (frame.detectorDb, -6.02f, 0.1f) << "the curve's dot is where the detector is";
            EXPECT_LT (frame.gainReductionDb, -3.0f);
            EXPECT_GT (frame.outputDb, frame.inputDb + frame.gainReductionDb - 1.0f);
        }

        EXPECT_NEAR (frames.back().gainReductionDb, processor.gainReductionDb.load(), 0.5f);
    }

    EXPECT_EQ (processor.meterFrames.getNumDropped(), 0);
}

} // namespace
} // namespace cp
