#ifndef TAVORIN_DSP_BIQUAD_H
#define TAVORIN_DSP_BIQUAD_H

/* Biquad filter of the plain DSP function library, direct form I, with the
 * responses of the widely published audio-EQ cookbook. The record is made
 * zero-filled by dsp_fbiquad_make and released with free(). */

#include "basictools/Export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    enum
    {
        DSP_FBIQUAD_LOWPASS = 0, /* also every type outside 1..6 */
        DSP_FBIQUAD_HIGHPASS = 1,
        DSP_FBIQUAD_BANDPASS = 2, /* 0 dB peak */
        DSP_FBIQUAD_PEAKING = 3,
        DSP_FBIQUAD_LOWSHELF = 4,
        DSP_FBIQUAD_HIGHSHELF = 5,
        DSP_FBIQUAD_BANDPASS_Q = 6 /* peak gain Q */
    };

    typedef struct dsp_fbiquad
    {
        int32_t type;
        float sampleRate; /* Hz */
        float frequency;  /* Hz */
        float q;
        float gain;               /* dB; peaking and shelves only */
        float b0, b1, b2, a1, a2; /* normalised by a0 */
        float left[4];            /* x[n-1], x[n-2], y[n-1], y[n-2] */
        float right[4];           /* x[n-1], x[n-2], y[n-1], y[n-2] */
    } dsp_fbiquad;

    TAVORIN_EXPORT dsp_fbiquad* dsp_fbiquad_make(int type);
    /* Computes the coefficients for the given rate without storing the rate. */
    TAVORIN_EXPORT void dsp_fbiquad_calculate(dsp_fbiquad* biquad, float rate);
    TAVORIN_EXPORT void dsp_fbiquad_setfreq(dsp_fbiquad* biquad, float frequency);
    TAVORIN_EXPORT void dsp_fbiquad_setQ(dsp_fbiquad* biquad, float q);
    TAVORIN_EXPORT void dsp_fbiquad_setGain(dsp_fbiquad* biquad, float gainDb);
    TAVORIN_EXPORT void dsp_fbiquad_setParams(dsp_fbiquad* biquad, float frequency, float q, float gainDb);
    /* A rate below 1 is ignored. */
    TAVORIN_EXPORT void dsp_fbiquad_setSampleRate(dsp_fbiquad* biquad, float rate);
    TAVORIN_EXPORT void dsp_fbiquad_flush(dsp_fbiquad* biquad);
    /* In all three, in and out may be the same buffer; stereo is interleaved. */
    TAVORIN_EXPORT void dsp_fbiquad_process_mono(int count, const float* in, float* out, dsp_fbiquad* biquad);
    TAVORIN_EXPORT void dsp_fbiquad_process_stereo_dual(int count, const float* in, float* out,
                                                        dsp_fbiquad* biquad);
    TAVORIN_EXPORT void dsp_fbiquad_process_collapse(int count, const float* in, float* out,
                                                     dsp_fbiquad* biquad);

#ifdef __cplusplus
}
#endif

#endif
