#ifndef TAVORIN_DSP_ROTARY_H
#define TAVORIN_DSP_ROTARY_H

/* Rotating-speaker cabinet of the plain DSP function library: a fixed tone
 * chain (two peaking equalisers, a low-pass, two combs) in front of a treble
 * horn and a bass drum rotor, each a modulated delay line with four taps,
 * amplitude modulation and a stereo pick-up behind its crossover. Records are
 * heap records owned by the caller; nothing is locked; processing allocates
 * nothing. */

#include "basictools/Export.h"
#include "dsplib/c/dsp_biquad.h"
#include "dsplib/c/dsp_comb.h"
#include "dsplib/c/dsp_wave.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define DSP_ROTARY_MAX_FRAMES 8192 /* frames one call handles at once */
#define DSP_ROTOR_DELAY_SIZE 6200  /* delay-line positions (plus one guard) */
#define DSP_ROTOR_TABLE_SIZE 44100 /* rotation-table entries */
#define DSP_ROTARY_CONTROL_FRAMES 512
#define DSP_ROTARY_MODEL_COUNT 3 /* built-in cabinets; 3 and above is custom */
#define DSP_ROTARY_MODEL_VALUES 12
#define DSP_ROTARY_PARAMETER_COUNT 31

    typedef struct dsp_rotarySpeaker
    {
        float sampleRate;   /* Hz */
        float speed;        /* current rotation, Hz */
        float targetSpeed;  /* Hz */
        float acceleration; /* share of the speed difference closed per control update */
        float level;        /* current wet level */
        float levelTarget;
        float depth;  /* modulation depth, samples at 44100 Hz */
        float spread; /* current stereo spread, 0..1 */
        float accelerationKnob;
        float spreadTarget;       /* 0..1 */
        float spreadStep;         /* largest spread change per call */
        int32_t writeIndex;       /* 0..DSP_ROTOR_DELAY_SIZE-1 */
        float* delayLine;         /* DSP_ROTOR_DELAY_SIZE + 1 floats */
        dsp_wavetable* waveTable; /* DSP_ROTOR_TABLE_SIZE entries, 1 - 2 cos */
        float phase;              /* table positions, 0 up to DSP_ROTOR_TABLE_SIZE */
        float amDepth;
        dsp_fbiquad* crossover;
        float* filtered; /* DSP_ROTARY_MAX_FRAMES floats */
        float* output;   /* DSP_ROTARY_MAX_FRAMES interleaved stereo frames */
    } dsp_rotarySpeaker;

    typedef struct dsp_rotary
    {
        int32_t clickEnable; /* parameter 0 */
        float sampleRate;    /* Hz */
        int32_t drumMode;    /* parameter 14 */
        float balance;       /* current horn/drum balance, 0 all horn */
        float balanceTarget; /* parameter 11 */
        float balanceStep;   /* largest balance change per call */
        int32_t fast;        /* parameter 1 */
        float noiseAmount;   /* parameter 2 */
        float hornSlowSpeed; /* parameters 5 to 8, Hz */
        float drumSlowSpeed;
        float hornFastSpeed;
        float drumFastSpeed;
        int32_t stop;           /* parameter 3 */
        int32_t model;          /* parameter 4 */
        float mix;              /* parameter 13: the rotors' wet level */
        int32_t controlCounter; /* frames since the last control update */
        dsp_rotarySpeaker* horn;
        dsp_rotarySpeaker* drum;
        float mono[DSP_ROTARY_MAX_FRAMES];
        dsp_fbiquad* eqB;
        dsp_fbiquad* eqA;
        dsp_fbiquad* toneLowPass;
        dsp_comb* comb1;
        dsp_comb* comb2;
        uint8_t fresh; /* 1 until the end of the first process call */
        uint8_t clickPending;
        uint32_t noiseN;
        int32_t noiseO;
        float noiseC0, noiseC1, noiseC2;
        float noiseS1, noiseS2;
        float clickDecay;
        float clickEnvelope;
        float custom[DSP_ROTARY_MODEL_VALUES]; /* parameters 15 to 26 */
        int32_t customCombsOn;                 /* parameter 27 */
        int32_t customCombSet;                 /* parameter 28 */
        float customHornLevel;                 /* parameter 30 */
        float customDrumLevel;                 /* parameter 29 */
    } dsp_rotary;

    /* Per model: horn filter Hz and Q, drum filter Hz and Q, EQ A Hz, Q and dB,
     * EQ B Hz, Q and dB, low-pass Hz and Q. */
    TAVORIN_EXPORT extern const float dsp_rotary_type_co_freqs[DSP_ROTARY_MODEL_COUNT]
                                                              [DSP_ROTARY_MODEL_VALUES];

    TAVORIN_EXPORT dsp_rotarySpeaker* dsp_rotarySpeaker_make(void);
    TAVORIN_EXPORT void dsp_rotarySpeaker_free(dsp_rotarySpeaker* rotor);
    TAVORIN_EXPORT void dsp_rotarySpeaker_setSampleRate(dsp_rotarySpeaker* rotor, float rate);
    /* 0 makes the crossover a high-pass, any other value a low-pass. */
    TAVORIN_EXPORT void dsp_rotarySpeaker_setFilterType(int lowPass, dsp_rotarySpeaker* rotor);
    /* Mono in, interleaved stereo out. */
    TAVORIN_EXPORT void dsp_rotarySpeaker_process(int count, const float* in, float* out,
                                                  dsp_rotarySpeaker* rotor);

    TAVORIN_EXPORT dsp_rotary* dsp_rotary_make(void);
    TAVORIN_EXPORT void dsp_rotary_free(dsp_rotary* rotary);
    /* Call before the first block: the smoothing steps and the noise filter stay
     * 0 until a rate is given. */
    TAVORIN_EXPORT void dsp_rotary_setSampleRate(dsp_rotary* rotary, float rate);
    TAVORIN_EXPORT void dsp_rotary_flush(dsp_rotary* rotary);
    TAVORIN_EXPORT void dsp_rotary_set(int index, dsp_rotary* rotary, float value);
    TAVORIN_EXPORT float dsp_rotary_get(int index, dsp_rotary* rotary);
    TAVORIN_EXPORT void dsp_rotary_load_model(dsp_rotary* rotary);
    TAVORIN_EXPORT void dsp_rotary_updateTargetRates(dsp_rotary* rotary);
    TAVORIN_EXPORT void dsp_rotary_update_mix(dsp_rotary* rotary);
    /* Interleaved stereo in and out; in and out may be the same buffer. */
    TAVORIN_EXPORT void dsp_rotary_process(int count, const float* in, float* out, dsp_rotary* rotary);

#ifdef __cplusplus
}
#endif

#endif
