#pragma once

#include "quorinResultCodes.h"

// Real FFT of one power-of-two size.
//
// Spectra use a packed layout of exactly `size` floats:
//   spectrum[0]          Re X(0)            (DC, real)
//   spectrum[1]          Re X(size/2)       (Nyquist, real)
//   spectrum[2k], [2k+1] Re X(k), Im X(k)   for k = 1 .. size/2 - 1
//
// Neither direction scales: vecfIFFT(vecfFFT(x)) is size * x. The forward
// transform leaves its input unchanged and the inverse leaves its spectrum
// unchanged. Input and output may have any alignment. One object may be used
// by one thread at a time; different objects may run concurrently.
class CvecfFFT_If
{
public:
    virtual ~CvecfFFT_If() = default;

    virtual void vecfFFT(float* spectrum, const float* time) = 0;
    virtual void vecfIFFT(float* time, const float* spectrum) = 0;
    virtual int GetSize() const = 0;
};

enum vecfWindowType
{
    kvecfNoWindow = 0
};

// Smallest and largest transform sizes the kit provides.
constexpr int kvecfMinFFTSize = 2;
constexpr int kvecfMaxFFTSize = 65536;

// Creates a transform object of `size` (a power of two in
// [kvecfMinFFTSize, kvecfMaxFFTSize]) for `numChannels` = 1 and no window.
// Returns kQuorinNoError; kQuorinInvalidArgument for an unsupported argument;
// kQuorinOutOfMemory when memory or a plan cannot be obtained. The pointer is
// null after any failure.
int vecfFFTCreateInstance(CvecfFFT_If*& fft, int size, int numChannels, int window);

// Destroys the object and nulls the pointer; a null pointer is left alone.
int vecfFFTDestroyInstance(CvecfFFT_If*& fft);
