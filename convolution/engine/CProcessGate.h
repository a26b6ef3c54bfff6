#pragma once

#include <atomic>

// Keeps the audio thread's Process away from a preparation or a destruction
// that rewrites or releases what Process reads.
//
// Process enters by an atomic exchange, so at most one caller is inside. A
// preparation first marks the state "preparing" and then waits until no
// caller is inside; a caller that enters afterwards sees the state is not
// ready and stays away from the engine's buffers. A prepared impulse is
// published as "pending" and becomes "ready" only by an adoption inside the
// gate, and only if no preparation has begun since. All operations are
// sequentially consistent: the enter/mark pairs form a Dekker handshake.
class CProcessGate
{
public:
    enum State
    {
        kNotReady = 0,
        kPreparing = 1,
        kPending = 2,
        kReady = 3
    };

    // Audio side. Enter fails when another caller is inside.
    bool Enter();
    void Leave();
    // Pending to ready; true when this call adopted. Only while entered.
    bool AdoptPending();
    bool IsReady() const;

    // Control side. Marks "preparing", waits (spin, then yield) until no
    // caller is inside, and returns the state it replaced.
    int BeginPreparation();
    // A prepared impulse waits for adoption.
    void Publish();
    void SetNotReady();

    int GetState() const;
    bool IsInProcess() const;

    // Enters on construction and leaves on destruction when it entered.
    class CScope
    {
    public:
        explicit CScope(CProcessGate& gate)
            : m_rGate(gate)
            , m_bEntered(gate.Enter())
        {
        }
        ~CScope()
        {
            if (m_bEntered)
                m_rGate.Leave();
        }
        bool IsEntered() const { return m_bEntered; }

        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CProcessGate& m_rGate;
        const bool m_bEntered;
    };

private:
    std::atomic<int> m_iState{kNotReady};
    std::atomic<int> m_bInProcess{0};
};
