#include "dsplib/c/dsp_comb.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* round(rate / frequency), halves away from zero, kept within 1..8192: a
 * delay of 0 or less (frequency at or above twice the rate, zero, negative or
 * not a number) would make the ring index -1. */
static int32_t comb_delay(float rate, float frequency)
{
    const float delay = roundf(rate / frequency);
    if (!(delay >= 1.0f))
        return 1;
    if (delay > (float)DSP_COMB_MAX_DELAY)
        return DSP_COMB_MAX_DELAY;
    return (int32_t)delay;
}

dsp_comb* dsp_comb_make(void)
{
    dsp_comb* comb = (dsp_comb*)calloc(1, sizeof(dsp_comb));
    if (!comb)
        return NULL;
    comb->sampleRate = 44100.0f;
    comb->frequency = 1000.0f;
    comb->feed = -0.9f;
    comb->wet = 0.4f;
    comb->delay = comb_delay(comb->sampleRate, comb->frequency);
    return comb;
}

void dsp_comb_set_freq(dsp_comb* comb, float frequency)
{
    comb->frequency = frequency;
    comb->delay = comb_delay(comb->sampleRate, frequency);
}

void dsp_comb_set_sampleRate(dsp_comb* comb, float rate)
{
    comb->sampleRate = rate;
    comb->delay = comb_delay(rate, comb->frequency);
}

void dsp_comb_set_feed(dsp_comb* comb, float feed)
{
    comb->feed = feed;
}

void dsp_comb_set_wet(dsp_comb* comb, float wet)
{
    comb->wet = wet;
}

void dsp_comb_flush(dsp_comb* comb)
{
    memset(comb->ring, 0, sizeof(comb->ring));
}

void dsp_comb_process(int count, const float* in, float* out, dsp_comb* comb)
{
    const float feed = comb->feed;
    const float wet = comb->wet;
    /* The record is open to its owner: a delay or counter written from
     * outside the setters must still index inside the ring. */
    int32_t delay = comb->delay;
    if (delay < 1 || delay > DSP_COMB_MAX_DELAY)
        delay = delay < 1 ? 1 : DSP_COMB_MAX_DELAY;
    int32_t counter = comb->counter;
    if (counter < 0 || counter > DSP_COMB_MAX_DELAY)
        counter = 0;
    for (int i = 0; i < count; ++i)
    {
        if (counter == 0)
            counter = delay;
        const float x = in[i];
        const float s = comb->ring[counter - 1];
        out[i] = s * wet + (1.0f - wet) * x;
        comb->ring[counter - 1] = s * feed + x;
        --counter;
    }
    comb->counter = counter;
}
