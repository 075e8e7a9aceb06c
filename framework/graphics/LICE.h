#pragma once

#include <cstddef>
#include <cstdint>

// 32-bit pixels, four bytes each in the order alpha, red, green, blue, straight alpha,
// rows stored top-down.
class LICE_IBitmap {
public:
    virtual ~LICE_IBitmap() = default;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // Pixels from the start of one row to the start of the next.
    virtual int getRowSpan() const = 0;
    virtual uint8_t* getBits() = 0;
    virtual const uint8_t* getBits() const = 0;
};

class LICE_MemBitmap : public LICE_IBitmap {
public:
    // Throws std::bad_alloc where resize would fail: a bitmap never has less than it asked for.
    explicit LICE_MemBitmap(int w = 0, int h = 0) : LICE_MemBitmap(w, h, Storage::kHeap) {}
    ~LICE_MemBitmap() override;
    LICE_MemBitmap(const LICE_MemBitmap&) = delete;
    LICE_MemBitmap& operator=(const LICE_MemBitmap&) = delete;

    // New pixels are zero. On failure (negative or too large a size, no memory) the bitmap
    // keeps its old size and contents.
    bool resize(int w, int h);

    int getWidth() const override { return mWidth; }
    int getHeight() const override { return mHeight; }
    int getRowSpan() const override { return mSpan; }
    uint8_t* getBits() override { return mBits; }
    const uint8_t* getBits() const override { return mBits; }

protected:
    // Heap pixels are cleared by hand; mapped pixels are pages the system hands out zeroed,
    // which take no memory until they are first written.
    enum class Storage { kHeap, kMapped };
    LICE_MemBitmap(int w, int h, Storage storage);

private:
    size_t Bytes() const { return static_cast<size_t>(mSpan) * 4 * static_cast<size_t>(mHeight); }

    Storage mStorage;
    uint8_t* mBits = nullptr;
    int mWidth = 0, mHeight = 0, mSpan = 0;
};

// The back buffer; the presentation reads it in the same layout as any memory bitmap. It is
// made with the plug-in and may never be drawn, so its pixels are mapped: an editor that is
// never opened costs next to no memory.
class LICE_SysBitmap : public LICE_MemBitmap {
public:
    explicit LICE_SysBitmap(int w = 0, int h = 0) : LICE_MemBitmap(w, h, Storage::kMapped) {}
};

// A blit mode is one base mode, optionally combined with LICE_BLIT_USE_ALPHA (weighted by the
// source alpha).
enum : int {
    LICE_BLIT_MODE_COPY = 0,
    LICE_BLIT_MODE_ADD = 1,
    LICE_BLIT_MODE_DODGE = 2,
    LICE_BLIT_MODE_MASK = 0xff,
    LICE_BLIT_USE_ALPHA = 0x100,
};

// Copies the source rectangle [srcL, srcR) x [srcT, srcB) of src to (x, y) in dest, clipped to
// both bitmaps. Only the two modes the editor draws with are implemented, each at weight 1.0:
// plain copy (all four bytes) and copy weighted by the source alpha. The editor never uses
// other weights, add or dodge; such blits draw nothing.
void LICE_Blit(LICE_IBitmap* dest, const LICE_IBitmap* src, int x, int y, int srcL, int srcT,
               int srcR, int srcB, float weight, int mode);
