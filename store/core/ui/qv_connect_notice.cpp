// The connection notice: a full-screen window with an animated picture above the lines that tell which network
// the store uses and what it costs; the lines are chosen once, by the network of the moment it is made.
#include "qv_connect_notice.h"

#include "component_ui.h"
#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "t_background.h"
#include "t_label.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {
constexpr int kNetworkWifi = 7;
constexpr int kModelShortLines = 147;
constexpr int kFrameImages[QVConnectNotice::kFrameCount] = {0xAC, 0xAD, 0xAE, 0xAF, 0xB0};
const TRectangle kFrameBounds[QVConnectNotice::kFrameCount] = {
    {117, 125, 231, 243}, {74, 77, 330, 329}, {0, 36, 480, 415}, {117, 200, 220, 81}, {117, 144, 223, 198}};
constexpr int kTitleLook = 0xB1, kTextLook = 0xB7, kBackgroundImage = 0x13;

struct Line {
  int y, width, height;
  const char* text;
};
const Line kWifiLines[] = {
    // Wi-Fi로 접속합니다.
    {50, 344, 30, "Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xD5\xB4\xCF\xB4\xD9."},
    // Wi-Fi는 통화료가 발생하지 않습니다.
    {100, 452, 28, "Wi-Fi\xB4\xC2 \xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1 \xB9\xDF\xBB\xFD\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9."},
    // 접속 상태가 불안정한 경우 WCDMA(3G)로
    {150, 452, 28, "\xC1\xA2\xBC\xD3 \xBB\xF3\xC5\xC2\xB0\xA1 \xBA\xD2\xBE\xC8\xC1\xA4\xC7\xD1 \xB0\xE6\xBF\xEC WCDMA(3G)\xB7\xCE"},
    // 전환하여 계속 이용할 수 있습니다.
    {180, 452, 28, "\xC0\xFC\xC8\xAF\xC7\xCF\xBF\xA9 \xB0\xE8\xBC\xD3 \xC0\xCC\xBF\xEB\xC7\xD2 \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9."},
    // 단, WCDMA 전환 접속시 데이터 통화료가
    {210, 452, 28, "\xB4\xDC, WCDMA \xC0\xFC\xC8\xAF \xC1\xA2\xBC\xD3\xBD\xC3 \xB5\xA5\xC0\xCC\xC5\xCD \xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1"},
    // 발생됩니다.
    {240, 452, 28, "\xB9\xDF\xBB\xFD\xB5\xCB\xB4\xCF\xB4\xD9."},
};
const Line kCellularLines[] = {
    // 무선인터넷으로 접속합니다.
    {0, 344, 30, "\xB9\xAB\xBC\xB1\xC0\xCE\xC5\xCD\xB3\xDD\xC0\xB8\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xD5\xB4\xCF\xB4\xD9."},
    // 접속 시에 데이터 통화료가 발생하며, 사용
    {50, 452, 28, "\xC1\xA2\xBC\xD3 \xBD\xC3\xBF\xA1 \xB5\xA5\xC0\xCC\xC5\xCD \xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1 \xB9\xDF\xBB\xFD\xC7\xCF\xB8\xE7, \xBB\xE7\xBF\xEB"},
    // 하시는 정액제에 따라 무료 또는 할인 적용
    {80, 452, 28, "\xC7\xCF\xBD\xC3\xB4\xC2 \xC1\xA4\xBE\xD7\xC1\xA6\xBF\xA1 \xB5\xFB\xB6\xF3 \xB9\xAB\xB7\xE1 \xB6\xC7\xB4\xC2 \xC7\xD2\xC0\xCE \xC0\xFB\xBF\xEB"},
    // 됩니다. (자세한 통화료 안내는 고객센터에
    {110, 452, 28, "\xB5\xCB\xB4\xCF\xB4\xD9. (\xC0\xDA\xBC\xBC\xC7\xD1 \xC5\xEB\xC8\xAD\xB7\xE1 \xBE\xC8\xB3\xBB\xB4\xC2 \xB0\xED\xB0\xB4\xBC\xBE\xC5\xCD\xBF\xA1"},
    // 문의 바랍니다.)
    {140, 452, 28, "\xB9\xAE\xC0\xC7 \xB9\xD9\xB6\xF8\xB4\xCF\xB4\xD9.)"},
    // Wi-Fi로 접속하시려면, 휴대폰을 Wi-Fi에 연결
    {190, 452, 28, "Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xCF\xBD\xC3\xB7\xC1\xB8\xE9, \xC8\xDE\xB4\xEB\xC6\xF9\xC0\xBB Wi-Fi\xBF\xA1 \xBF\xAC\xB0\xE1"},
    // 후 Kivo store를 재시동하셔야 Wi-Fi로 접속이
    {220, 452, 28, "\xC8\xC4 Kivo store\xB8\xA6 \xC0\xE7\xBD\xC3\xB5\xBF\xC7\xCF\xBC\xC5\xBE\xDF Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC0\xCC"},
    // 됩니다.
    {250, 452, 28, "\xB5\xCB\xB4\xCF\xB4\xD9."},
};
// The narrower handset breaks the same texts shorter.
const Line kCellularShortLines[] = {
    // 무선인터넷으로 접속합니다.
    {0, 344, 30, "\xB9\xAB\xBC\xB1\xC0\xCE\xC5\xCD\xB3\xDD\xC0\xB8\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xD5\xB4\xCF\xB4\xD9."},
    // 접속 시에 데이터 통화료가 발생하며,
    {50, 452, 28, "\xC1\xA2\xBC\xD3 \xBD\xC3\xBF\xA1 \xB5\xA5\xC0\xCC\xC5\xCD \xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1 \xB9\xDF\xBB\xFD\xC7\xCF\xB8\xE7,"},
    // 사용하시는 정액제에 따라 무료 또는
    {80, 452, 28, "\xBB\xE7\xBF\xEB\xC7\xCF\xBD\xC3\xB4\xC2 \xC1\xA4\xBE\xD7\xC1\xA6\xBF\xA1 \xB5\xFB\xB6\xF3 \xB9\xAB\xB7\xE1 \xB6\xC7\xB4\xC2"},
    // 할인 적용됩니다.(자세한 통화료
    {110, 452, 28, "\xC7\xD2\xC0\xCE \xC0\xFB\xBF\xEB\xB5\xCB\xB4\xCF\xB4\xD9.(\xC0\xDA\xBC\xBC\xC7\xD1 \xC5\xEB\xC8\xAD\xB7\xE1"},
    // 안내는 고객센터에 문의 바랍니다.)
    {140, 452, 28, "\xBE\xC8\xB3\xBB\xB4\xC2 \xB0\xED\xB0\xB4\xBC\xBE\xC5\xCD\xBF\xA1 \xB9\xAE\xC0\xC7 \xB9\xD9\xB6\xF8\xB4\xCF\xB4\xD9.)"},
    // Wi-Fi로 접속하시려면, 휴대폰을 Wi-
    {190, 452, 28, "Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC7\xCF\xBD\xC3\xB7\xC1\xB8\xE9, \xC8\xDE\xB4\xEB\xC6\xF9\xC0\xBB Wi-"},
    // Fi에 연결 후 Kivo store를 재시동하셔야
    {220, 452, 28, "Fi\xBF\xA1 \xBF\xAC\xB0\xE1 \xC8\xC4 Kivo store\xB8\xA6 \xC0\xE7\xBD\xC3\xB5\xBF\xC7\xCF\xBC\xC5\xBE\xDF"},
    // Wi-Fi로 접속이 됩니다.
    {250, 452, 28, "Wi-Fi\xB7\xCE \xC1\xA2\xBC\xD3\xC0\xCC \xB5\xCB\xB4\xCF\xB4\xD9."},
};
}  // namespace

QVConnectNotice::QVConnectNotice()
    : m_window(new TWindow()), m_animation(new TImageLabel()), m_texts(new TContainer()), m_timer(new TTimer(true)) {
  for (int i = 0; i < kFrameCount; i++) m_images[i] = QVPool_getImage(kFrameImages[i], true);
  m_titleLook = QVPool_getComponentUi(kTitleLook);
  m_textLook = QVPool_getComponentUi(kTextLook);
  for (int i = 0; i < kLineCount; i++) {
    m_lines[i] = new TLabel();
    m_lines[i]->setFocusable(false);
    m_lines[i]->setAlignment(i == 0 ? 0x11 : 9);
  }
  m_timer->setRunnable(this);

  m_window->setBounds(0, 0, 480, 800);
  m_animation->setFocusable(false);
  m_animation->setImage(m_images[0].get(), true, false);
  m_animation->setBounds(kFrameBounds[0]);
  m_window->add(m_animation.get());
  m_texts->setFocusable(false);
  m_texts->setBounds(0, 410, 480, 340);

  const Line* lines = kCellularLines;
  int count = kLineCount;
  if (QVLStd_getNetworkKind() == kNetworkWifi) {
    lines = kWifiLines;
    count = static_cast<int>(sizeof kWifiLines / sizeof kWifiLines[0]);
  } else if (QVLStd_getDeviceModelId() == kModelShortLines) {
    lines = kCellularShortLines;
  }
  for (int i = 0; i < count; i++) {
    TLabel* label = m_lines[i].get();
    label->setBounds(28, lines[i].y, lines[i].width, lines[i].height);
    label->setText(TString(lines[i].text));
    label->setComponentUi(i == 0 ? m_titleLook.get() : m_textLook.get(), true);
    m_texts->add(label);
  }
  m_window->add(m_texts.get());
}

QVConnectNotice::~QVConnectNotice() {
  if (m_timer->isRunning()) m_timer->resetTimer();
  m_timer = nullptr;
  for (auto& line : m_lines) line = nullptr;
  m_texts = nullptr;
  m_textLook = nullptr;
  m_titleLook = nullptr;
  for (auto& image : m_images) image = nullptr;
  m_animation = nullptr;
  m_window = nullptr;
}

TLabel* QVConnectNotice::getLine(int index) const {
  return index >= 0 && index < kLineCount ? m_lines[index].get() : nullptr;
}

void QVConnectNotice::show() {
  if (m_shown) return;
  TObjectRef<TBackground> background(new TBackground());
  background->setType(2);
  background->setImageMode(1);
  background->setImage(QVPool_getImage(kBackgroundImage, false), TMargin(0, 0, 0, 0));
  stopAnimation();
  m_window->setBackground(background.get(), TComponent::BG_NORMAL);
  m_shown = true;
  if (TWindowStack* stack = QVUi_windowStack()) stack->push(m_window.get(), nullptr);
  QVUi_repaintNow();
  startAnimation();
}

void QVConnectNotice::hide() {
  m_shown = false;
  stopAnimation();
  if (TWindowStack* stack = QVUi_windowStack()) stack->pop(nullptr, false);
  QVUi_repaintNow();
}

void QVConnectNotice::stopAnimation() {
  if (m_timer->isRunning()) m_timer->resetTimer();
}

void QVConnectNotice::startAnimation() {
  if (!m_timer->isRunning()) m_timer->setTimer(1, nullptr);
}

void QVConnectNotice::onTimer(void* parameter) {
  (void)parameter;
  m_tick++;
  int frame = m_tick % kFrameCount;
  m_animation->setBounds(kFrameBounds[frame]);
  m_animation->setImage(m_images[frame].get(), true, false);
  m_window->repaint();
  QVUi_repaintNow();
  m_timer->setTimer(kFrameMs, nullptr);
}
