#pragma once

#include <atomic>

namespace halcyra
{

/** Lets the audio thread fade the reverb out before the loader takes the
    engine for a preparation pass, so that the old tail never stops within
    one sample.

    The loader asks for a cut; the next convolution block fades its output to
    silence and answers; the loader then takes the engine. Until the pass is
    over the module outputs silence, and the new impulse starts from silence.
    Neither side ever waits for the other: the loader gives up waiting after
    a bound (the transport may be stopped), and the audio thread only reads
    and writes one atomic word.
*/
class ReverbCutHandshake
{
public:
    enum class State
    {
        none,       ///< the reverb plays
        requested,  ///< the loader waits for the next block to fade out
        faded       ///< faded out: silence until the pass is over
    };

    State getState() const noexcept { return state.load (std::memory_order_acquire); }

    /** Loader: asks for a fade-out, unless one was asked for already. */
    void request() noexcept
    {
        auto expected = State::none;
        state.compare_exchange_strong (expected, State::requested, std::memory_order_acq_rel);
    }

    /** Audio thread: the block that answers a request has faded out. */
    void markFaded() noexcept
    {
        auto expected = State::requested;
        state.compare_exchange_strong (expected, State::faded, std::memory_order_acq_rel);
    }

    /** After the pass, or when it turned out not to be due: the reverb plays
        again. */
    void clear() noexcept { state.store (State::none, std::memory_order_release); }

private:
    std::atomic<State> state { State::none };
};

} // namespace halcyra
