#ifndef TAVORIN_DSP_WAVE_H
#define TAVORIN_DSP_WAVE_H

/* Static wave tables of the plain DSP function library. A waveform with
 * offset o and amplitude a runs between o and o + 2a. The makers return
 * count floats from malloc() (released with free()), or NULL when the
 * memory cannot be had. */

#include "basictools/Export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    enum
    {
        DSP_WAVE_SINE = 0, /* also every type outside 0..3 */
        DSP_WAVE_SQUARE = 1,
        DSP_WAVE_SAW = 2,
        DSP_WAVE_REVERSE_SAW = 3
    };

    /* 16 bytes: a zero word never written after allocation, then the table. */
    typedef struct dsp_wavetable
    {
        uint64_t reserved;
        float* table;
    } dsp_wavetable;

    /* A cosine cycle that starts at its minimum o and peaks at o + 2a half-way. */
    TAVORIN_EXPORT float* dsp_wave_makeSine(int count, float o, float a);
    /* o for the first count / 2 samples (integer division), o + 2a for the rest. */
    TAVORIN_EXPORT float* dsp_wave_makeSquare(int count, float o, float a);
    /* Rising from o. */
    TAVORIN_EXPORT float* dsp_wave_makeSaw(int count, float o, float a);
    /* Falling from o + 2a. */
    TAVORIN_EXPORT float* dsp_wave_makeReverseSaw(int count, float o, float a);

    TAVORIN_EXPORT dsp_wavetable* dsp_wavetable_make(int count, int type, float o, float a);
    /* Frees the table, then the record. */
    TAVORIN_EXPORT void dsp_wavetable_free(dsp_wavetable* wavetable);

#ifdef __cplusplus
}
#endif

#endif
