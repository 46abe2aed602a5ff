#include "plugin/SettlingValue.h"
#include "TestSignals.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

namespace cp
{
namespace
{

/** A processor with a fast, hard compressor and the clean colour, without make-up. */
void makeFast (Processor& processor)
{
    test::setParameter (processor, "cp_attack", 1.0f);
    test::setParameter (processor, "cp_ratio", 10.0f);
    test::setParameter (processor, "cp_knee", 0.0f);
    test::setParameter (processor, "cp_auto", 0.0f);
    test::setParameter (processor, "cp_color", 0.0f);
}

int colourLatencyAt (double sampleRate)
{
    Processor processor;
    processor.prepareToPlay (sampleRate, 512);
    return processor.getLatencySamples();
}

struct RateCase { double sampleRate; int fiveMsSamples, tenMsSamples; };
std::ostream& operator<< (std::ostream& os, const RateCase& c) { return os << c.sampleRate << " Hz"; }

class LookaheadLatency : public testing::TestWithParam<RateCase> {};

TEST_P (LookaheadLatency, IsTheColourStagesPlusTheLookaheadInWholeSamples)
{
    const auto& c = GetParam();
    Processor processor;
    const auto without = colourLatencyAt (c.sampleRate);

    test::setParameter (processor, "cp_lookahead", 5.0f);
    processor.prepareToPlay (c.sampleRate, 512);
    processor.settleLatency();
    EXPECT_EQ (processor.getLatencySamples(), without + c.fiveMsSamples);

    test::setParameter (processor, "cp_lookahead", 10.0f);
    processor.settleLatency();
    EXPECT_EQ (processor.getLatencySamples(), without + c.tenMsSamples);
}

INSTANTIATE_TEST_SUITE_P (Rates, LookaheadLatency, testing::Values (
    RateCase { 44100.0, 221, 441 },  // 220.5 rounds up
    RateCase { 48000.0, 240, 480 },
    RateCase { 96000.0, 480, 960 }));

/** Where the output reduction first reaches 90 % of its final value, relative to the moment a
    step from -40 dB to full scale arrives at the output. Negative: before it arrives. */
int reductionLeadSamples (float lookaheadMs)
{
    Processor processor;
    makeFast (processor);
    test::setParameter (processor, "cp_lookahead", lookaheadMs);
    processor.prepareToPlay (48000.0, 256);
    processor.settleLatency();
    const auto latency = (size_t) processor.getLatencySamples();

    constexpr size_t step = 24000, total = 48000;
    std::vector<float> input (total, 1.0f);
    for (size_t i = 0; i < step; ++i)
        input[i] = 0.01f;

    const auto output = test::processInBlocks (processor, { input, input }, 256);

    // The gain each output sample was given, in dB; the input's sign never changes.
    const auto gainDb = [&] (size_t i) { return 20.0 * std::log10 ((double) output.left[i] / (double) input[i - latency]); };
    const auto finalDb = gainDb (total - 1);
    EXPECT_LT (finalDb, -10.0);

    // The first sample of the signal's loud part to reach 90 % of the final reduction, counted
    // from the step (the output lines up with the input through the latency).
    for (auto i = step - 480; i < total - latency; ++i)
        if (gainDb (i + latency) <= 0.9 * finalDb)
            return (int) i - (int) step;

    return (int) total;
}

TEST (Lookahead, TheReductionIsInPlaceWhenTheStepArrives)
{
    EXPECT_LE (reductionLeadSamples (5.0f), 0);
    EXPECT_GE (reductionLeadSamples (0.0f), 96); // at least 2 ms after it
}

TEST (Lookahead, MixAndBypassStayAlignedAtEveryLookahead)
{
    // A click train through Mix 50 % without compression: each click comes out once, whole,
    // exactly the latency later; bypassed, the same.
    for (const auto lookaheadMs : { 0.0f, 3.0f, 10.0f })
    {
        Processor processor;
        test::setParameter (processor, "cp_ratio", 1.0f);
        test::setParameter (processor, "cp_auto", 0.0f);
        test::setParameter (processor, "cp_color", 0.0f);
        test::setParameter (processor, "cp_mix", 50.0f);
        test::setParameter (processor, "cp_lookahead", lookaheadMs);
        processor.prepareToPlay (48000.0, 128);
        processor.settleLatency();
        const auto latency = (size_t) processor.getLatencySamples();

        std::vector<float> clicks (4800, 0.0f);
        for (size_t i = 100; i < clicks.size(); i += 997)
            clicks[i] = 1.0f;

        auto bypassed = clicks;
        juce::MidiBuffer midi;

        for (size_t start = 0; start < bypassed.size(); start += 128)
        {
            float* channels[] { bypassed.data() + start };
            juce::AudioBuffer<float> buffer (channels, 1, (int) std::min<size_t> (128, bypassed.size() - start));
            processor.processBlockBypassed (buffer, midi);
        }

        processor.prepareToPlay (48000.0, 128);
        const auto mixed = test::processInBlocks (processor, { clicks, clicks }, 128);

        for (size_t i = 0; i < clicks.size(); ++i)
        {
            const auto expected = i >= latency ? clicks[i - latency] : 0.0f;
            ASSERT_NEAR (mixed.left[i], expected, 1e-6f) << lookaheadMs << " ms, sample " << i;
            ASSERT_EQ (bypassed[i], expected) << lookaheadMs << " ms, sample " << i;
        }
    }
}

/** Counts the latency changes a processor announces. */
struct LatencyLog final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            latencies.push_back (processor->getLatencySamples());
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    std::vector<int> latencies;
    bool onMessageThread = true;
};

TEST (Lookahead, ASettledChangeIsAnnouncedOnceFromTheMessageThread)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    const auto before = processor.getLatencySamples();
    LatencyLog log;
    processor.addListener (&log);

    // A host's thread sets the lookahead; nothing is announced until the message thread has
    // seen it settle.
    std::thread host ([&] { test::setParameter (processor, "cp_lookahead", 5.0f); });
    host.join();
    EXPECT_EQ (processor.getLatencySamples(), before);

    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (log.latencies.empty() && juce::Time::getMillisecondCounter() < deadline)
    {
        qrwui::test::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }

    // Long enough for a second announcement, were there one.
    for (const auto end = juce::Time::getMillisecondCounter() + 3 * Processor::lookaheadSettleMs;
         juce::Time::getMillisecondCounter() < end;)
    {
        qrwui::test::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }

    EXPECT_EQ (log.latencies, std::vector<int> { before + 240 });
    EXPECT_TRUE (log.onMessageThread);

    // Preparing at another rate changes the lookahead's samples without a word to the host from
    // inside the prepare; the next settle announces it.
    log.latencies.clear();
    processor.prepareToPlay (96000.0, 512);
    EXPECT_TRUE (log.latencies.empty());
    processor.settleLatency();
    EXPECT_EQ (log.latencies, std::vector<int> { colourLatencyAt (96000.0) + 480 });
    processor.removeListener (&log);
}

TEST (SettlingValue, AnswersOnceAValueHasStayedTheSameForTheSettleTime)
{
    SettlingValue value (200);

    // A ramp, a step every 50 ms: nothing until it stops, then its last value, once.
    std::vector<std::optional<float>> answers;
    std::uint32_t now = 1000;

    for (auto v = 0.0f; v <= 5.0f; v += 0.5f, now += 50)
        answers.push_back (value.poll (v, now));

    for (int i = 0; i < 8; ++i, now += 50)
        answers.push_back (value.poll (5.0f, now));

    std::vector<std::optional<float>> expected (answers.size());
    expected[14] = 5.0f; // the ramp's last value, first seen at 1500 ms, answered at 1700 ms
    EXPECT_EQ (answers, expected);

    // Back to the value last answered: nothing new to take up. Across the counter's wrap: 200 ms.
    value.reset (1.0f);
    EXPECT_EQ (value.poll (1.0f, now += 500), std::nullopt);
    EXPECT_EQ (value.poll (2.0f, 0xffffffa0u), std::nullopt);
    EXPECT_EQ (value.poll (2.0f, 0x00000010u), std::nullopt);
    EXPECT_EQ (value.poll (2.0f, 0x00000068u), std::optional<float> (2.0f));
}

} // namespace
} // namespace cp
