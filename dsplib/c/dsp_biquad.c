/*
 * Implements a two-pole, two-zero filter whose coefficients are derived from type, rate,
 * frequency, Q and gain. The setters store their values and then run dsp_fbiquad_calculate, so the
 * process functions only read finished coefficients. Changing a parameter keeps the sample
 * history; dsp_fbiquad_flush is what clears it. Mono and collapse processing share the left
 * history with the left stereo channel, so flush when switching one record between them.
 */
#include "dsplib/c/dsp_biquad.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

static const double kTwoPi = 6.283185307179586476925286766559;

dsp_fbiquad* dsp_fbiquad_make(int type)
{
    dsp_fbiquad* biquad = (dsp_fbiquad*)calloc(1, sizeof(dsp_fbiquad));
    if (!biquad)
        return NULL;
    biquad->type = type;
    biquad->sampleRate = 44100.0f;
    biquad->frequency = 200.0f;
    biquad->q = 0.5f;
    biquad->gain = 0.0f;
    /* The zero-filled record has all-zero coefficients and would output silence until this first
       calculation. */
    dsp_fbiquad_calculate(biquad, biquad->sampleRate);
    return biquad;
}

void dsp_fbiquad_calculate(dsp_fbiquad* biquad, float rate)
{
    /* Angle per sample at the filter frequency: 200 Hz at 44100 Hz gives about 0.0285 radians.
       Rate and q are divisors here, so neither may be zero. */
    const float w0 = (float)(kTwoPi * (double)biquad->frequency / (double)rate);
    const float s = sinf(w0);
    const float c = cosf(w0);
    const float alpha = s / (2.0f * biquad->q);
    float b0, b1, b2, a0, a1, a2;

    /* The type is read unsigned, so negative types give the low-pass too. */
    switch ((uint32_t)biquad->type)
    {
    case DSP_FBIQUAD_HIGHPASS:
        /* The numerator sums to zero at 0 Hz, and at half the sample rate it equals the
           denominator, giving unity gain there. */
        b0 = (1.0f + c) * 0.5f;
        b1 = -(1.0f + c);
        b2 = (1.0f + c) * 0.5f;
        a0 = 1.0f + alpha;
        a1 = -2.0f * c;
        a2 = 1.0f - alpha;
        break;
    case DSP_FBIQUAD_BANDPASS:
        b0 = alpha;
        b1 = 0.0f;
        b2 = -alpha;
        a0 = 1.0f + alpha;
        a1 = -2.0f * c;
        a2 = 1.0f - alpha;
        break;
    case DSP_FBIQUAD_PEAKING:
    {
        /* A is the square root of the linear gain, because the centre gain is A / (1 / A). For 6
           dB, A is about 1.41 and the peak about 2.0. */
        const float A = powf(10.0f, biquad->gain / 40.0f);
        b0 = 1.0f + alpha * A;
        b1 = -2.0f * c;
        b2 = 1.0f - alpha * A;
        a0 = 1.0f + alpha / A;
        a1 = -2.0f * c;
        a2 = 1.0f - alpha / A;
        break;
    }
    case DSP_FBIQUAD_LOWSHELF:
    {
        /* At 0 Hz the gain works out as A * A, the full shelf gain, and at half the sample rate as
           1. */
        const float A = powf(10.0f, biquad->gain / 40.0f);
        const float k = 2.0f * sqrtf(A) * alpha;
        b0 = A * ((A + 1.0f) - (A - 1.0f) * c + k);
        b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * c);
        b2 = A * ((A + 1.0f) - (A - 1.0f) * c - k);
        a0 = (A + 1.0f) + (A - 1.0f) * c + k;
        a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * c);
        a2 = (A + 1.0f) + (A - 1.0f) * c - k;
        break;
    }
    case DSP_FBIQUAD_HIGHSHELF:
    {
        /* Mirror image of the low shelf: unity gain at 0 Hz and A * A at half the sample rate. */
        const float A = powf(10.0f, biquad->gain / 40.0f);
        const float k = 2.0f * sqrtf(A) * alpha;
        b0 = A * ((A + 1.0f) + (A - 1.0f) * c + k);
        b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c);
        b2 = A * ((A + 1.0f) + (A - 1.0f) * c - k);
        a0 = (A + 1.0f) - (A - 1.0f) * c + k;
        a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * c);
        a2 = (A + 1.0f) - (A - 1.0f) * c - k;
        break;
    }
    case DSP_FBIQUAD_BANDPASS_Q:
        /* s / 2 equals alpha * q, so this is the other band-pass scaled by q. */
        b0 = s * 0.5f;
        b1 = 0.0f;
        b2 = -s * 0.5f;
        a0 = 1.0f + alpha;
        a1 = -2.0f * c;
        a2 = 1.0f - alpha;
        break;
    default:
        /* At 0 Hz numerator and denominator both sum to 2 * (1 - c), so the pass band has unity
           gain. */
        b0 = (1.0f - c) * 0.5f;
        b1 = 1.0f - c;
        b2 = (1.0f - c) * 0.5f;
        a0 = 1.0f + alpha;
        a1 = -2.0f * c;
        a2 = 1.0f - alpha;
        break;
    }

    /* Dividing by a0 makes the leading feedback coefficient 1, which spares biquad_step a division
       per sample. */
    biquad->b0 = b0 / a0;
    biquad->b1 = b1 / a0;
    biquad->b2 = b2 / a0;
    biquad->a1 = a1 / a0;
    biquad->a2 = a2 / a0;
}

void dsp_fbiquad_setfreq(dsp_fbiquad* biquad, float frequency)
{
    biquad->frequency = frequency;
    dsp_fbiquad_calculate(biquad, biquad->sampleRate);
}

void dsp_fbiquad_setQ(dsp_fbiquad* biquad, float q)
{
    biquad->q = q;
    dsp_fbiquad_calculate(biquad, biquad->sampleRate);
}

void dsp_fbiquad_setGain(dsp_fbiquad* biquad, float gainDb)
{
    biquad->gain = gainDb;
    dsp_fbiquad_calculate(biquad, biquad->sampleRate);
}

void dsp_fbiquad_setParams(dsp_fbiquad* biquad, float frequency, float q, float gainDb)
{
    /* Storing all three first costs one coefficient calculation instead of the three that the
       single setters would take. */
    biquad->frequency = frequency;
    biquad->q = q;
    biquad->gain = gainDb;
    dsp_fbiquad_calculate(biquad, biquad->sampleRate);
}

void dsp_fbiquad_setSampleRate(dsp_fbiquad* biquad, float rate)
{
    /* Written as a negation so that not-a-number is refused along with small rates. */
    if (!(rate >= 1.0f))
        return;
    biquad->sampleRate = rate;
    dsp_fbiquad_calculate(biquad, rate);
}

void dsp_fbiquad_flush(dsp_fbiquad* biquad)
{
    memset(biquad->left, 0, sizeof(biquad->left));
    memset(biquad->right, 0, sizeof(biquad->right));
}

/* One direct-form-I step over one channel's state. */
static inline float biquad_step(const dsp_fbiquad* q, float* state, float x)
{
    const float y = q->b0 * x + q->b1 * state[0] + q->b2 * state[1] - q->a1 * state[2] - q->a2 * state[3];
    /* The older slot of each pair is filled first; the other order would overwrite the value it
       needs. */
    state[1] = state[0];
    state[0] = x;
    state[3] = state[2];
    state[2] = y;
    return y;
}

void dsp_fbiquad_process_mono(int count, const float* in, float* out, dsp_fbiquad* biquad)
{
    for (int i = 0; i < count; ++i)
        out[i] = biquad_step(biquad, biquad->left, in[i]);
}

void dsp_fbiquad_process_stereo_dual(int count, const float* in, float* out, dsp_fbiquad* biquad)
{
    for (int i = 0; i < count; ++i)
    {
        const float l = in[2 * i];
        const float r = in[2 * i + 1];
        out[2 * i] = biquad_step(biquad, biquad->left, l);
        out[2 * i + 1] = biquad_step(biquad, biquad->right, r);
    }
}

void dsp_fbiquad_process_collapse(int count, const float* in, float* out, dsp_fbiquad* biquad)
{
    /* out[i] may alias in[2i] (the same buffer): each frame is read before
     * the mono sample of a frame at or before it is written. */
    for (int i = 0; i < count; ++i)
    {
        /* Averages the channels, so 0.6 and 0.2 give 0.4, whereas dsp_bufdeinterleave adds them
           without halving. */
        const float x = (in[2 * i] + in[2 * i + 1]) * 0.5f;
        out[i] = biquad_step(biquad, biquad->left, x);
    }
}
