/*
 * Builds single-cycle waveform tables on the heap and wraps them in a small owning record. Each
 * maker first sizes its buffer through one shared allocator, then fills it sample by sample from
 * offset and amplitude. The record constructor picks a maker by type and passes on its failure as
 * NULL.
 */
#include "dsplib/c/dsp_wave.h"

#include <math.h>
#include <stdlib.h>

static const float kTwoPiF = 6.28318530717958647692f;

/* A negative count makes an empty table instead of a huge allocation. */
static float* wave_alloc(int* count)
{
    if (*count < 0)
        *count = 0;
    /* At least one float is requested, because malloc(0) may return NULL and the makers would take
       that for failure. */
    return (float*)malloc((size_t)(*count > 0 ? *count : 1) * sizeof(float));
}

float* dsp_wave_makeSine(int count, float o, float a)
{
    float* table = wave_alloc(&count);
    if (!table)
        return NULL;
    /* The angle is formed in single precision, its cosine taken in double. */
    const float step = kTwoPiF / (float)count;
    for (int i = 0; i < count; ++i)
    {
        const float angle = (float)i * step;
        /* With count 4, o = -1 and a = 2 this gives about -1, 1, 3, 1. */
        table[i] = (float)((double)(o + a) - (double)a * cos((double)angle));
    }
    return table;
}

float* dsp_wave_makeSquare(int count, float o, float a)
{
    float* table = wave_alloc(&count);
    if (!table)
        return NULL;
    const int half = count / 2;
    for (int i = 0; i < count; ++i)
        table[i] = i < half ? o : o + 2.0f * a;
    return table;
}

float* dsp_wave_makeSaw(int count, float o, float a)
{
    float* table = wave_alloc(&count);
    if (!table)
        return NULL;
    /* The peak o + 2a is never stored: count 4, o = -1, a = 1 gives -1, -0.5, 0, 0.5. */
    for (int i = 0; i < count; ++i)
        table[i] = ((float)i / (float)count) * (2.0f * a) + o;
    return table;
}

float* dsp_wave_makeReverseSaw(int count, float o, float a)
{
    float* table = wave_alloc(&count);
    if (!table)
        return NULL;
    for (int i = 0; i < count; ++i)
        table[i] = ((float)(count - i) / (float)count) * (2.0f * a) + o;
    return table;
}

dsp_wavetable* dsp_wavetable_make(int count, int type, float o, float a)
{
    dsp_wavetable* wavetable = (dsp_wavetable*)calloc(1, sizeof(dsp_wavetable));
    if (!wavetable)
        return NULL;
    switch (type)
    {
    case DSP_WAVE_SQUARE:
        wavetable->table = dsp_wave_makeSquare(count, o, a);
        break;
    case DSP_WAVE_SAW:
        wavetable->table = dsp_wave_makeSaw(count, o, a);
        break;
    case DSP_WAVE_REVERSE_SAW:
        wavetable->table = dsp_wave_makeReverseSaw(count, o, a);
        break;
    default:
        wavetable->table = dsp_wave_makeSine(count, o, a);
        break;
    }
    /* The record is released here too, so callers get either a complete record or NULL. */
    if (!wavetable->table)
    {
        free(wavetable);
        return NULL;
    }
    return wavetable;
}

void dsp_wavetable_free(dsp_wavetable* wavetable)
{
    if (!wavetable)
        return;
    free(wavetable->table);
    free(wavetable);
}

_Static_assert(sizeof(dsp_wavetable) == 16, "the wave-table record is 16 bytes");
_Static_assert(sizeof(((dsp_wavetable*)0)->table) == 8, "the table pointer sits at offset 8");
