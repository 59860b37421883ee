#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVCodec;
struct AVFrame;
struct AVPacket;

// Serialises the opening of decoders across the process; several decoding threads may start at
// once (live view, playback, four-pane view).
extern std::mutex g_Lock;
// Held by a live play thread while it hands a decoded picture over, so a receiver showing several
// cameras gets one camera's picture at a time. Decoding needs no lock: each thread owns its
// decoder.
extern std::mutex g_DecoderLock;

// One H.264 access unit in, at most one picture out, handed over as planar YUV 4:2:0.
// Used by one thread for its whole life; feed all frames of one stream to the same decoder.
//
// Hand-over: after DecoderFrame returns non-zero the caller takes the picture from GetYUVFrame
// (or copies it out with GetYUVBuffer into W*H*3/2 bytes of its own); a receiver that keeps the
// picture copies it.
//
// Without copies: a consumer reads each access unit straight into AccessUnitBuffer, which FFmpeg
// then takes by reference, and pictures whose size FFmpeg's alignment allows are decoded straight
// into the hand-over layout, which GetYUVFrame hands out as it is. A picture decoded taller than
// it is shown (1088 rows for 1080) has only its chroma moved into place.
class CH264Decoder {
 public:
  CH264Decoder();
  ~CH264Decoder();
  CH264Decoder(const CH264Decoder&) = delete;
  CH264Decoder& operator=(const CH264Decoder&) = delete;

  // Room for an access unit of length bytes. Given to DecoderFrame with that length, it goes to
  // FFmpeg by reference instead of being copied. Stays the decoder's and holds its bytes until the
  // next call (so they can still be passed on after decoding); reused once FFmpeg has let go of it.
  // Null when length is below 1 or memory ran out.
  unsigned char* AccessUnitBuffer(int length);

  // Decodes one access unit (with its start codes). data is only read; unless it is the decoder's
  // own AccessUnitBuffer, it stays the caller's and FFmpeg copies it.
  // width and height receive the size of the picture that came out, or the decoder's current
  // size when none did (0 before it has learnt one). Returns 1 with a picture, else 0.
  int DecoderFrame(unsigned char* data, int length, int& width, int& height);

  // Once a stream has ended: hands out the pictures the decoder still holds back for reordering,
  // one per call, as DecoderFrame does; 0 when none is left, after which the decoder takes a new
  // stream.
  int DecoderFlush(int& width, int& height);

  // Copies the last picture into dst without row padding: Y, then U, then V. Returns 0 when dst is
  // null or length is below the W*H + 2*(W/2)*(H/2) bytes the picture needs, else 1.
  int GetYUVBuffer(unsigned char* dst, int length);

  // The last picture in the hand-over layout, length W*H*3/2: the decoder's own picture when it was
  // decoded in that layout, else a copy in storage the decoder keeps. Read only; valid until the
  // next DecoderFrame or DecoderFlush. Null with length 0 before the first picture.
  const unsigned char* GetYUVFrame(int& length);

  // YUV frame (U at width*height, V at width*height*5/4) to RGB565 pixels; rgb holds
  // width*height*2 bytes. Returns height/2.
  int YUV4202RGB565(unsigned char* yuv, unsigned char* rgb, int width, int height);

  // The conversion loop. outStride counts 32-bit words per pair of output rows. An odd last
  // column or row keeps what out held.
  int DisplayYUV_16(unsigned int* out, unsigned char* y, unsigned char* u, unsigned char* v,
                    int width, int height, int yStride, int uvStride, int outStride);

  // The colour coefficients of the conversion, by U or V value: U to blue, U to green, V to green,
  // V to red (each 256 entries).
  static void YUVCoefficients(int32_t* uBlue, int32_t* uGreen, int32_t* vGreen, int32_t* vRed);

 private:
  void CreateYUVTab_16();
  // Moves m_pReceived into m_pFrame when it can be handed over; 1 then, else 0.
  int TakeReceived();
  // FFmpeg's picture allocator: the hand-over layout from m_pPicturePool where the picture's size
  // allows it, else FFmpeg's own.
  static int GetPictureBuffer(AVCodecContext* context, AVFrame* frame, int flags);
  int GetHandOverBuffer(AVFrame* frame, int bytes, int64_t chromaAt);
  // A picture decoded taller than shown: moves its chroma into the hand-over layout, over the
  // decoded rows below the shown ones, which it keeps aside. False for any other layout.
  bool MoveChromaIn();
  // Puts the kept rows back before the decoder reads its references again.
  void RestoreDecodedRows();

  // Owned; null when the decoder could not be made (every DecoderFrame then returns 0).
  AVCodecContext* m_pCodecCtx = nullptr;
  // FFmpeg's static decoder description, not owned.
  const AVCodec* m_pCodec = nullptr;
  // Owned; the last picture, allocated only when the codec opened.
  AVFrame* m_pFrame = nullptr;
  // Owned; receives the decoder's output before it replaces m_pFrame.
  AVFrame* m_pReceived = nullptr;
  // Owned; reused for every access unit, never owns the caller's bytes.
  AVPacket* m_pPacket = nullptr;
  // One reference, the decoder's; FFmpeg takes its own while it needs the bytes.
  AVBufferRef* m_pUnit = nullptr;
  // Bytes asked for with the last AccessUnitBuffer.
  int m_nUnitLength = 0;
  // Owned; pictures in the hand-over layout, each m_nPicturePoolSize bytes. Pictures still held
  // keep a replaced pool alive until they are let go.
  AVBufferPool* m_pPicturePool = nullptr;
  int m_nPicturePoolSize = 0;
  // The picture whose chroma MoveChromaIn moved, and the decoded rows it covered.
  uint8_t* m_pMovedIn = nullptr;
  std::vector<uint8_t> m_KeptRows;
  // GetYUVFrame's copy of a picture not decoded in the hand-over layout.
  std::vector<unsigned char> m_YUVCopy;
  // Size of the picture in m_pFrame; 0 until one came out.
  int m_nPictureWidth = 0;
  int m_nPictureHeight = 0;
  // Between the first DecoderFlush of a stream and the end of its held pictures.
  bool m_bDraining = false;
  // Whether the log has been told that the stream's picture format cannot be handed over.
  bool m_bToldFormat = false;

  // Owned (av_malloc): four 256-entry tables, U to blue, U to green, V to green, V to red.
  int32_t* m_pCoefficients = nullptr;
  int32_t* m_pUBlue = nullptr;
  int32_t* m_pUGreen = nullptr;
  int32_t* m_pVGreen = nullptr;
  int32_t* m_pVRed = nullptr;
  // Owned (av_malloc): three 768-entry clamp tables of RGB565 bits in place.
  int32_t* m_pClamp = nullptr;
  // Point at entry 256 of their table, so indices -256 to 511 are valid.
  int32_t* m_pRedClamp = nullptr;
  int32_t* m_pGreenClamp = nullptr;
  int32_t* m_pBlueClamp = nullptr;
};
