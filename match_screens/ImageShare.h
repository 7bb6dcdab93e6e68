#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Color.h"
#include "engine/render/Image.h"

namespace engine {
class Engine;
class GameObject;
class Renderer;
class Text;
class UiImage;
}  // namespace engine

// The camera of the result picture: it frames its own object's subtree (which lies under no
// canvas, so it is never on screen), laid out at the view size, and renders it scaled to the
// size asked for.
class CaptureCamera : public engine::Component {
 public:
  engine::Color clearColor = engine::colors::kClear;
  float viewWidth = 1920;
  float viewHeight = 1080;

  ~CaptureCamera() override;

  // The subtree drawn into a width x height picture; nothing when it cannot be drawn.
  std::optional<engine::Image> Render(int width, int height);

  // The same picture drawn a piece a frame, so that no frame holds up the game for the whole
  // picture: BeginParts() takes the renderer to draw with (a software renderer of the
  // picture's size) and where to read the rows into, then each DrawPart() records one of the
  // subtree's children, then draws and reads a band of kBandRows rows, until it returns Done;
  // TakePicture() then hands the picture over and lets the renderer go. Failed drops
  // everything. The pixels are those Render() draws.
  enum class Progress { Drawing, Done, Failed };
  static constexpr int kBandRows = 120;
  bool BeginParts(std::unique_ptr<engine::Renderer> renderer, engine::Image rows);
  // Starts again with the renderer and rows of a picture left unfinished (a picture asked for
  // again before the last was drawn); false when there are none of that size.
  bool RestartParts(int width, int height);
  Progress DrawPart();
  engine::Image TakePicture();
  // Lays out the subtree's texts at the sizes they are drawn at, so that the parts that draw
  // them find their layouts made (the large titles try many sizes to fit).
  void LayOutTexts();
  // The parts drawn of the picture under way (0 when none is).
  int PartsDrawn() const { return parts_ ? partsDrawn_ : 0; }

 private:
  std::unique_ptr<engine::Renderer> parts_;  // the picture being drawn in parts
  engine::Image rows_;                       // its rows read so far
  size_t nextChild_ = 0;
  int partsDrawn_ = 0;
  bool scaled_ = false;
  bool recorded_ = false;
  int rowsDrawn_ = 0;
};

// The result picture: a hidden template with the mode, the question type, the score and a
// trophy over the share background, rendered at 1920 x 1080 and written as a PNG file to
// PlayerData::SHARE_PATH for the share button to hand on. One instance per game, made from the
// stored template "ImageShare" on first use and kept across screens.
//
// The picture is drawn on the main thread (the widgets and their textures are the main
// thread's) at the ends of frames, a part each. Worker threads do the rest: before the first
// part one makes the background and the renderer to draw with, after the last one encodes the
// picture as PNG and writes the file, so no frame is held up. pictureState() says how the last
// picture asked for is getting on; it always ends written or failed.
class ImageShare : public engine::Component {
 public:
  static constexpr const char* kTemplateName = "ImageShare";
  static constexpr int RES_WIDTH = 1920;
  static constexpr int RES_HEIGHT = 1080;
  // 32-bit colour with alpha, 8 bits a channel.
  static constexpr int textureFormat = 5;
  static constexpr const char* kRenderTag = "IMAGE_SHARE_RENDER_TAG";

  enum class PictureState { None, Rendering, Encoding, Written, Failed };

  enum class Combination : int {
    simple = 0,
    shadow = 1,
    gameViewAndMockupScreen = 2,
    mockupAndMockupScreen = 3
  };

  struct Offset {
    int x = 0;
    int y = 0;
  };

  engine::Ref<engine::Text> mode;
  engine::Ref<engine::Text> questionType;
  engine::Ref<engine::Text> score;
  engine::Ref<engine::GameObject> trophy;
  engine::Ref<engine::UiImage> background;
  engine::Ref<CaptureCamera> captureCamera;
  // The rendered picture between rendering and writing.
  std::optional<engine::Image> textureToBeEncoded;

  // The held instance, else one in the loaded objects, else a new one from the template.
  static ImageShare& Instance();
  // Registers the template "ImageShare".
  static void RegisterTemplate(engine::Engine& engine);

  ~ImageShare() override;
  void Awake() override;
  void OnDestroy() override;

  // How the picture last asked for is getting on (None before the first).
  PictureState pictureState() const;
  // Rendering or encoding: the file is not there yet, and will be or will fail.
  bool IsPictureBusy() const;

  // Fill the picture and start rendering it to the file. False (and a log line, nothing
  // rendered) when a score has no text.
  bool CreateOnlineScreen(float scoreLocal, float scoreOpponent, const std::string& questionType);
  bool CreateOfflineScreen(float score, const std::string& questionType, bool isTrophy);
  // The background (once it has been made; else the picture takes it when it is drawn) and
  // the two titles.
  void CreateBasic(const std::string& modeText, const std::string& questionTypeText);
  // Renders over the next frames and has the PNG file written by the worker.
  void TakeScreenshot();
  // Renders now and returns the picture without writing it.
  std::optional<engine::Image> TakeTexture();
  static std::optional<engine::Image> GameView(CaptureCamera& camera, int width, int height);
  // Renders the camera into `target` at the target's own size; false (target unchanged) when
  // the target has no size or nothing could be drawn.
  static bool SetRenderTexture(CaptureCamera& camera, engine::Image& target);

  // Blends `foreground` over `background` at `offset` into `result` (which takes the
  // background's size when it has another).
  static void Combine(const engine::Image& background, const engine::Image& foreground,
                      engine::Image& result, Offset offset, Combination combination,
                      bool alphaBlended);
  // The foreground centred on the background.
  static engine::Image Simple(const engine::Image& background, const engine::Image& foreground,
                              bool alphaBlended);

  // The score texts as the picture shows them: shortest form, and whole points.
  static std::string ShortestFloat(float value);
  static std::string WholeNumber(float value);
  // Small capitals in rich text: lower-case letters become capitals drawn smaller.
  static std::string SmallCaps(const std::string& text);

 private:
  // One picture's progress, shared with the worker that encodes it.
  struct Job {
    std::atomic<PictureState> state{PictureState::Rendering};
  };
  // What drawing a picture needs before its first part: the background (drawn once), a
  // renderer of the picture's size with the background uploaded and the picture's rows
  // allocated. Making them is most of the work that is not drawing the widgets, so a worker
  // thread does it: it alone touches them until `done`, the main thread alone from then on.
  struct Preparation {
    std::atomic<bool> done{false};
    std::shared_ptr<const engine::Image> background;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Image rows;
  };

  engine::Routine RenderRoutine(std::shared_ptr<Job> job, int width, int height);
  // Starts the preparation unless one is under way or ready.
  void Prepare(int width, int height);
  void EncodeOnWorker(std::shared_ptr<Job> job, engine::Image picture);
  void Fail(const char* why);
  void JoinEncoder();
  void JoinPreparer();
  // Puts the background on the picture if it has none and the background has been made
  // (`wait`: made here at once when it has not).
  void PutBackground(bool wait);

  std::shared_ptr<Job> job_;
  std::thread encoder_;
  std::shared_ptr<Job> encoding_;  // the picture the encoder works on
  std::shared_ptr<Preparation> preparation_;
  std::thread preparer_;
  std::shared_ptr<const engine::Image> madeBackground_;
};
