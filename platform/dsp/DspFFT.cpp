// Real forward FFT on FFTW single precision. The FFTW planner is not
// thread-safe, so every plan is made under one lock when a transform is
// first looked up; executing a plan on new arrays is thread-safe and is all
// that Forward does.
#include "Dsp.h"

#include <fftw3.h>

#include <array>
#include <memory>
#include <mutex>

class DspFFTCache {
public:
    static DspFFTCache& Instance() {
        static DspFFTCache cache;
        return cache;
    }

    const DspRealFFT* Get(int m) {
        const std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = transforms_[static_cast<std::size_t>(m)];
        if (!slot) {
            slot.reset(new DspRealFFT(m));
        }
        return slot.get();
    }

    // Plans live until the process ends; releasing them here (and FFTW's
    // own bookkeeping) keeps leak checkers quiet.
    ~DspFFTCache() {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto& t : transforms_) {
            t.reset();
        }
        fftwf_cleanup();
    }

private:
    DspFFTCache() = default;
    std::mutex mutex_;
    std::array<std::unique_ptr<DspRealFFT>, DSP_FFT_MAX_ORDER + 1> transforms_;
};

const DspRealFFT* DspRealFFT::ForOrder(int m) {
    if (m < 0 || m > DSP_FFT_MAX_ORDER) {
        return nullptr;
    }
    return DspFFTCache::Instance().Get(m);
}

// Called with the cache's lock held.
DspRealFFT::DspRealFFT(int m)
    : order_(m), size_(1 << m), alignedPlan_(nullptr), unalignedPlan_(nullptr) {
    float* in = fftwf_alloc_real(static_cast<std::size_t>(size_));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(size_ / 2 + 1));
    alignedPlan_ = fftwf_plan_dft_r2c_1d(size_, in, out, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    unalignedPlan_ =
        fftwf_plan_dft_r2c_1d(size_, in, out, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT | FFTW_UNALIGNED);
    fftwf_free(out);
    fftwf_free(in);
}

DspRealFFT::~DspRealFFT() {
    if (alignedPlan_) {
        fftwf_destroy_plan(static_cast<fftwf_plan>(alignedPlan_));
    }
    if (unalignedPlan_) {
        fftwf_destroy_plan(static_cast<fftwf_plan>(unalignedPlan_));
    }
}

void DspRealFFT::Forward(const float* in, DspCplxF* out) const {
    if (!in || !out) {
        return;
    }
    // r2c plans made with FFTW_PRESERVE_INPUT leave the input untouched.
    auto* src = const_cast<float*>(in);
    auto* dst = reinterpret_cast<fftwf_complex*>(out);
    const bool aligned =
        fftwf_alignment_of(src) == 0 && fftwf_alignment_of(reinterpret_cast<float*>(dst)) == 0;
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(aligned ? alignedPlan_ : unalignedPlan_), src,
                          dst);
}
