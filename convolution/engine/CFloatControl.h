#pragma once

#include <cstdint>

// The processor's floating-point control word (MXCSR on x86, FPCR on ARM64),
// which among other things decides whether denormal numbers are flushed to
// zero. A preparation runs under one fixed word on every thread it uses, so
// its result does not depend on which thread did which part of it, nor on
// whether the loader or the host's render thread ran it.
class CFloatControl
{
public:
    using Word = std::uintptr_t;

    static Word Get();
    static void Set(Word word);
    // `word` with denormal inputs and results read and written as zero.
    static Word WithFlushToZero(Word word);
};

// Sets a control word for its lifetime and restores the previous one.
class CScopedFloatControl
{
public:
    explicit CScopedFloatControl(CFloatControl::Word word)
        : m_Saved(CFloatControl::Get())
    {
        CFloatControl::Set(word);
    }
    ~CScopedFloatControl() { CFloatControl::Set(m_Saved); }

    CScopedFloatControl(const CScopedFloatControl&) = delete;
    CScopedFloatControl& operator=(const CScopedFloatControl&) = delete;

private:
    const CFloatControl::Word m_Saved;
};
