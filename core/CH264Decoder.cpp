#include "core/CH264Decoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include "platform/foundation/Log.h"

std::mutex g_Lock;
std::mutex g_DecoderLock;

namespace {

constexpr int kTableEntries = 256;
constexpr int kClampEntries = 768;
constexpr int kMaxHeldPictures = 16;
// Access-unit room grows in powers of two from here, so key frames of varying size rarely
// allocate.
constexpr size_t kMinUnitRoom = 64 * 1024;
// Behind the last plane of a picture: FFmpeg's allocator leaves as much for reads past a plane's
// end (a row of chroma motion compensation, 16 bytes plus an alignment of 64).
constexpr int kPictureTail = 16 + 64;

// The hand-over is planar 8-bit 4:2:0; other layouts cannot be copied out as one.
bool isHandOverFormat(const AVFrame* frame) {
  return frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
}

// A picture the decoder had to patch up is not shown; the pictures after it still are.
bool isDamaged(const AVFrame* frame) {
  return frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
}

int handOverLength(int width, int height) { return width * height * 3 / 2; }

// Whether the picture's planes already lie as the hand-over wants them: Y, U and V one after the
// other without row padding.
bool isInHandOverLayout(const AVFrame* frame, int width, int height) {
  const int quarter = (width / 2) * (height / 2);
  return width % 2 == 0 && height % 2 == 0 && frame->linesize[0] == width &&
         frame->linesize[1] == width / 2 && frame->linesize[2] == width / 2 &&
         frame->data[1] == frame->data[0] + static_cast<ptrdiff_t>(width) * height &&
         frame->data[2] == frame->data[1] + quarter;
}

void copyPlane(unsigned char*& dst, const uint8_t* src, int lineSize, int width, int rows) {
  for (int row = 0; row < rows; ++row) {
    std::memcpy(dst, src + static_cast<ptrdiff_t>(row) * lineSize, width);
    dst += width;
  }
}

}  // namespace

CH264Decoder::CH264Decoder() {
  CreateYUVTab_16();
  m_pCodec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (m_pCodec == nullptr) {
    orvella::log("pCodec == NULL\n");
    return;
  }
  m_pCodecCtx = avcodec_alloc_context3(m_pCodec);
  if (m_pCodecCtx == nullptr) {
    orvella::log("if(pCodecCtx == NULL)\n");
    return;
  }
  // Live video wants each picture as soon as its access unit is in: frame threading would hold
  // pictures back by one per thread (and would call GetPictureBuffer from its threads).
  m_pCodecCtx->thread_count = 1;
  m_pCodecCtx->thread_type = FF_THREAD_SLICE;
  // Show only pictures decoded from intact references.
  m_pCodecCtx->flags &= ~AV_CODEC_FLAG_OUTPUT_CORRUPT;
  m_pCodecCtx->opaque = this;
  m_pCodecCtx->get_buffer2 = &CH264Decoder::GetPictureBuffer;
  std::lock_guard<std::mutex> lock(g_Lock);
  if (avcodec_open2(m_pCodecCtx, m_pCodec, nullptr) == 0) {
    m_pFrame = av_frame_alloc();
    m_pReceived = av_frame_alloc();
    m_pPacket = av_packet_alloc();
    if (m_pFrame == nullptr || m_pReceived == nullptr || m_pPacket == nullptr) {
      av_frame_free(&m_pFrame);
      av_frame_free(&m_pReceived);
      av_packet_free(&m_pPacket);
    }
  }
}

CH264Decoder::~CH264Decoder() {
  av_frame_free(&m_pFrame);
  av_frame_free(&m_pReceived);
  av_packet_free(&m_pPacket);
  av_buffer_unref(&m_pUnit);
  avcodec_free_context(&m_pCodecCtx);
  // Freed once the last picture from it is let go.
  av_buffer_pool_uninit(&m_pPicturePool);
  av_freep(&m_pCoefficients);
  av_freep(&m_pClamp);
}

int CH264Decoder::DecoderFrame(unsigned char* data, int length, int& width, int& height) {
  if (m_pCodecCtx == nullptr) {
    orvella::log("CH264Decoder  DecoderFrame()  m_pCodecCtx==NULL");
    return 0;
  }
  if (m_pFrame == nullptr) {
    orvella::log("CH264Decoder  DecoderFrame()  m_pFrame==NULL");
    return 0;
  }
  RestoreDecodedRows();
  int gotPicture = 0;
  // An empty packet would put the decoder into draining mode for good.
  if (data != nullptr && length > 0) {
    // Our own room goes by reference (FFmpeg takes one of its own); other bytes FFmpeg copies,
    // with its read padding, before use.
    const bool own = m_pUnit != nullptr && data == m_pUnit->data && length == m_nUnitLength;
    m_pPacket->buf = own ? m_pUnit : nullptr;
    m_pPacket->data = data;
    m_pPacket->size = length;
    int sent = avcodec_send_packet(m_pCodecCtx, m_pPacket);
    if (avcodec_receive_frame(m_pCodecCtx, m_pReceived) == 0) gotPicture = TakeReceived();
    if (sent == AVERROR(EAGAIN)) {
      avcodec_send_packet(m_pCodecCtx, m_pPacket);
    }
    m_pPacket->buf = nullptr;  // lent, still the decoder's
    av_packet_unref(m_pPacket);
  }
  // A picture carries its own size: reordered pictures may precede a size change in the stream.
  width = gotPicture ? m_nPictureWidth : m_pCodecCtx->width;
  height = gotPicture ? m_nPictureHeight : m_pCodecCtx->height;
  return gotPicture;
}

unsigned char* CH264Decoder::AccessUnitBuffer(int length) {
  if (length < 1 || length > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return nullptr;
  const size_t needed = static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE;
  // Never written while FFmpeg still holds it.
  if (m_pUnit == nullptr || m_pUnit->size < needed || !av_buffer_is_writable(m_pUnit)) {
    av_buffer_unref(&m_pUnit);
    m_pUnit = av_buffer_alloc(std::bit_ceil(std::max(needed, kMinUnitRoom)));
    if (m_pUnit == nullptr) return nullptr;
  }
  m_nUnitLength = length;
  std::memset(m_pUnit->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  return m_pUnit->data;
}

int CH264Decoder::DecoderFlush(int& width, int& height) {
  width = m_nPictureWidth;
  height = m_nPictureHeight;
  if (m_pCodecCtx == nullptr || m_pFrame == nullptr) return 0;
  RestoreDecodedRows();
  if (!m_bDraining) {
    avcodec_send_packet(m_pCodecCtx, nullptr);
    m_bDraining = true;
  }
  // Bounded by the pictures H.264 may hold back (16), whichever of them cannot be handed over.
  for (int held = 0; held <= kMaxHeldPictures; ++held) {
    if (avcodec_receive_frame(m_pCodecCtx, m_pReceived) != 0) break;
    if (TakeReceived()) {
      width = m_nPictureWidth;
      height = m_nPictureHeight;
      return 1;
    }
  }
  avcodec_flush_buffers(m_pCodecCtx);
  m_bDraining = false;
  return 0;
}

int CH264Decoder::TakeReceived() {
  const bool handOver = isHandOverFormat(m_pReceived);
  if (!handOver && !m_bToldFormat) {
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(m_pReceived->format));
    orvella::log("CH264Decoder: picture format %s is not supported, only 8-bit 4:2:0",
                 name != nullptr ? name : "unknown");
    m_bToldFormat = true;
  }
  // Only this picture is dropped: the decoder keeps its references, so the next pictures show.
  if (!handOver || isDamaged(m_pReceived)) {
    av_frame_unref(m_pReceived);
    return 0;
  }
  av_frame_unref(m_pFrame);
  av_frame_move_ref(m_pFrame, m_pReceived);
  m_nPictureWidth = m_pFrame->width;
  m_nPictureHeight = m_pFrame->height;
  return 1;
}

int CH264Decoder::GetYUVBuffer(unsigned char* dst, int length) {
  if (dst == nullptr) {
    return 0;
  }
  const int w = m_nPictureWidth;
  const int h = m_nPictureHeight;
  if (static_cast<int64_t>(length) < static_cast<int64_t>(w) * h + 2 * (w / 2) * (h / 2)) {
    return 0;
  }
  if (h < 1) {
    return 1;
  }
  copyPlane(dst, m_pFrame->data[0], m_pFrame->linesize[0], w, h);
  if (h >= 2) {
    copyPlane(dst, m_pFrame->data[1], m_pFrame->linesize[1], w / 2, h / 2);
    copyPlane(dst, m_pFrame->data[2], m_pFrame->linesize[2], w / 2, h / 2);
  }
  return 1;
}

const unsigned char* CH264Decoder::GetYUVFrame(int& length) {
  length = 0;
  const int w = m_nPictureWidth;
  const int h = m_nPictureHeight;
  if (w < 1 || h < 1) return nullptr;
  const int bytes = handOverLength(w, h);
  if (m_pMovedIn == m_pFrame->data[0] || isInHandOverLayout(m_pFrame, w, h) || MoveChromaIn()) {
    length = bytes;
    return m_pFrame->data[0];
  }
  m_YUVCopy.resize(static_cast<size_t>(bytes));
  if (!GetYUVBuffer(m_YUVCopy.data(), bytes)) return nullptr;
  length = bytes;
  return m_YUVCopy.data();
}

int CH264Decoder::GetPictureBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
  const int w = frame->width;
  const int h = frame->height;
  int alignedWidth = w;
  int alignedHeight = h;
  int lineAlign[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(context, &alignedWidth, &alignedHeight, lineAlign);
  // Planes must start and rows must step at FFmpeg's alignment, and the decoder must write no
  // wider than the picture.
  const bool fits = (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) &&
                    w % 2 == 0 && h % 2 == 0 && alignedWidth == w && lineAlign[0] > 0 &&
                    lineAlign[1] > 0 && lineAlign[2] > 0 && w % lineAlign[0] == 0 &&
                    (w / 2) % lineAlign[1] == 0 && (w / 2) % lineAlign[2] == 0;
  if (!fits) return avcodec_default_get_buffer2(context, frame, flags);
  // A picture decoded taller than it is shown (1088 rows for 1080) keeps its chroma behind the
  // hand-over layout of the shown rows, where GetYUVFrame moves it in at hand-over.
  const int shown = context->height;
  const bool taller = shown > 0 && shown < h && shown % 2 == 0;
  const int64_t chromaAt =
      taller ? static_cast<int64_t>(handOverLength(w, shown)) : static_cast<int64_t>(w) * h;
  const int64_t quarter = static_cast<int64_t>(w / 2) * (h / 2);
  // Rows the decoder may read past the picture's end.
  const int64_t tail = static_cast<int64_t>(alignedHeight - h) * w + kPictureTail;
  const int64_t bytes = chromaAt + 2 * quarter + tail;
  if (bytes > INT_MAX) return avcodec_default_get_buffer2(context, frame, flags);
  return static_cast<CH264Decoder*>(context->opaque)
      ->GetHandOverBuffer(frame, static_cast<int>(bytes), chromaAt);
}

int CH264Decoder::GetHandOverBuffer(AVFrame* frame, int bytes, int64_t chromaAt) {
  if (m_pPicturePool == nullptr || m_nPicturePoolSize != bytes) {
    av_buffer_pool_uninit(&m_pPicturePool);
    m_pPicturePool = av_buffer_pool_init(static_cast<size_t>(bytes), nullptr);
    m_nPicturePoolSize = m_pPicturePool != nullptr ? bytes : 0;
    if (m_pPicturePool == nullptr) return AVERROR(ENOMEM);
  }
  frame->buf[0] = av_buffer_pool_get(m_pPicturePool);
  if (frame->buf[0] == nullptr) return AVERROR(ENOMEM);
  const int w = frame->width;
  const int h = frame->height;
  frame->data[0] = frame->buf[0]->data;
  frame->data[1] = frame->data[0] + chromaAt;
  frame->data[2] = frame->data[1] + static_cast<ptrdiff_t>(w / 2) * (h / 2);
  frame->linesize[0] = w;
  frame->linesize[1] = frame->linesize[2] = w / 2;
  frame->extended_data = frame->data;
  return 0;
}

bool CH264Decoder::MoveChromaIn() {
  const int w = m_nPictureWidth;
  const int h = m_nPictureHeight;
  uint8_t* y = m_pFrame->data[0];
  const ptrdiff_t lumaSize = static_cast<ptrdiff_t>(w) * h;
  const ptrdiff_t quarter = static_cast<ptrdiff_t>(w / 2) * (h / 2);
  if (w % 2 != 0 || h % 2 != 0 || m_pFrame->buf[0] == nullptr || m_pFrame->buf[1] != nullptr ||
      m_pFrame->buf[0]->data != y || m_pFrame->linesize[0] != w || m_pFrame->linesize[1] != w / 2 ||
      m_pFrame->linesize[2] != w / 2 || m_pFrame->data[1] != y + lumaSize + 2 * quarter ||
      m_pFrame->data[2] < m_pFrame->data[1])
    return false;
  // The decoder's rows below the shown ones stay its reference: kept aside until it decodes again.
  const int decodedRows = std::clamp(m_pCodecCtx->coded_height, h, h + h / 2);
  const size_t keep = static_cast<size_t>(decodedRows - h) * w;
  m_KeptRows.assign(y + lumaSize, y + lumaSize + keep);
  std::memcpy(y + lumaSize, m_pFrame->data[1], static_cast<size_t>(quarter));
  std::memcpy(y + lumaSize + quarter, m_pFrame->data[2], static_cast<size_t>(quarter));
  m_pMovedIn = y;
  return true;
}

void CH264Decoder::RestoreDecodedRows() {
  if (m_pMovedIn == nullptr) return;
  const ptrdiff_t lumaSize = static_cast<ptrdiff_t>(m_nPictureWidth) * m_nPictureHeight;
  if (!m_KeptRows.empty()) std::memcpy(m_pMovedIn + lumaSize, m_KeptRows.data(), m_KeptRows.size());
  m_pMovedIn = nullptr;
}

int CH264Decoder::YUV4202RGB565(unsigned char* yuv, unsigned char* rgb, int width, int height) {
  const int lumaSize = width * height;
  return DisplayYUV_16(reinterpret_cast<unsigned int*>(rgb), yuv, yuv + lumaSize,
                       yuv + lumaSize * 5 / 4, width, height, width, width / 2, width);
}

int CH264Decoder::DisplayYUV_16(unsigned int* out, unsigned char* y, unsigned char* u,
                                unsigned char* v, int width, int height, int yStride, int uvStride,
                                int outStride) {
  if (width < 2 || height < 2 || m_pClamp == nullptr) {
    return 0;
  }
  const int pairs = height / 2;
  const int columns = width / 2;
  for (int r = 0; r < pairs; ++r) {
    unsigned int* out0 = out;
    unsigned int* out1 = out + outStride / 2;
    const unsigned char* y0 = y;
    const unsigned char* y1 = y + yStride;
    for (int j = 0; j < columns; ++j) {
      const int ub = m_pUBlue[u[j]];
      const int g = m_pUGreen[u[j]] + m_pVGreen[v[j]];
      const int vr = m_pVRed[v[j]];
      auto pixel = [&](int luma) -> unsigned int {
        return m_pRedClamp[luma + vr] + m_pGreenClamp[luma - g] + m_pBlueClamp[luma + ub];
      };
      out0[j] = pixel(y0[2 * j]) | (pixel(y0[2 * j + 1]) << 16);
      out1[j] = pixel(y1[2 * j]) | (pixel(y1[2 * j + 1]) << 16);
    }
    y += 2 * yStride;
    u += uvStride;
    v += uvStride;
    out += outStride;
  }
  return pairs;
}

void CH264Decoder::YUVCoefficients(int32_t* uBlue, int32_t* uGreen, int32_t* vGreen,
                                   int32_t* vRed) {
  for (int i = 0; i < kTableEntries; ++i) {
    const double c = i - 128;
    uBlue[i] = static_cast<int32_t>(c * 1.772);
    uGreen[i] = static_cast<int32_t>(c * 0.34414);
    vGreen[i] = static_cast<int32_t>(c * 0.71414);
    vRed[i] = static_cast<int32_t>(c * 1.402);
  }
}

void CH264Decoder::CreateYUVTab_16() {
  m_pCoefficients = static_cast<int32_t*>(av_malloc(4 * kTableEntries * sizeof(int32_t)));
  m_pClamp = static_cast<int32_t*>(av_malloc(3 * kClampEntries * sizeof(int32_t)));
  if (m_pCoefficients == nullptr || m_pClamp == nullptr) {
    av_freep(&m_pCoefficients);
    av_freep(&m_pClamp);
    return;  // DisplayYUV_16 then converts nothing
  }
  m_pUBlue = m_pCoefficients;
  m_pUGreen = m_pCoefficients + kTableEntries;
  m_pVGreen = m_pCoefficients + 2 * kTableEntries;
  m_pVRed = m_pCoefficients + 3 * kTableEntries;
  YUVCoefficients(m_pUBlue, m_pUGreen, m_pVGreen, m_pVRed);
  int32_t* red = m_pClamp;
  int32_t* green = m_pClamp + kClampEntries;
  int32_t* blue = m_pClamp + 2 * kClampEntries;
  for (int e = 0; e < kClampEntries; ++e) {
    const int i = e - 256;
    if (i < 0) {
      red[e] = green[e] = blue[e] = 0;
    } else if (i < 256) {
      red[e] = (i >> 3) << 11;
      green[e] = (i >> 2) << 5;
      blue[e] = i >> 3;
    } else {
      red[e] = 0xF800;
      green[e] = 0x07E0;
      blue[e] = 0x001F;
    }
  }
  m_pRedClamp = red + 256;
  m_pGreenClamp = green + 256;
  m_pBlueClamp = blue + 256;
}
