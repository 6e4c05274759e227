#ifndef TAVORIN_DSP_COMB_H
#define TAVORIN_DSP_COMB_H

/* Feedback comb filter of the plain DSP function library. Single precision,
 * not thread-safe; the record is made zero-filled by dsp_comb_make and the
 * caller releases it with free(). */

#include "basictools/Export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define DSP_COMB_MAX_DELAY 8192

    typedef struct dsp_comb
    {
        float sampleRate; /* Hz */
        float frequency;  /* Hz; sets the delay */
        float feed;       /* feedback gain */
        float wet;        /* 1 is all delayed signal */
        int32_t delay;    /* samples, 1..DSP_COMB_MAX_DELAY */
        int32_t counter;  /* countdown position in the ring, kept between calls */
        float ring[DSP_COMB_MAX_DELAY];
    } dsp_comb;

    TAVORIN_EXPORT dsp_comb* dsp_comb_make(void);
    TAVORIN_EXPORT void dsp_comb_set_freq(dsp_comb* comb, float frequency);
    TAVORIN_EXPORT void dsp_comb_set_sampleRate(dsp_comb* comb, float rate);
    TAVORIN_EXPORT void dsp_comb_set_feed(dsp_comb* comb, float feed);
    TAVORIN_EXPORT void dsp_comb_set_wet(dsp_comb* comb, float wet);
    TAVORIN_EXPORT void dsp_comb_flush(dsp_comb* comb);
    /* in and out may be the same buffer. */
    TAVORIN_EXPORT void dsp_comb_process(int count, const float* in, float* out, dsp_comb* comb);

#ifdef __cplusplus
}
#endif

#endif
