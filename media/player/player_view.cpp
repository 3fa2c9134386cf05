// The video window, canvas and volume, and the keyed information, property
// and command operations. For now the canvas is kept and applied to the
// window's position, the volume goes to the graph's audio control, and no
// key is answered yet; the window's owner and styles are left to the graph.
#include "dshow_player.h"
#include "player_lock.h"

HRESULT CDShowPlayer::InitVideoWindows() { return E_NOTIMPL; }

void CDShowPlayer::CacheStreamFormats() {}

int32_t CDShowPlayer::ChangeCanvas(MvxCanvas* canvas) {
  if (m_bShuttingDown || !canvas) return GMVX_FAIL;
  // A field of -1 keeps the current value, which the caller's record receives.
  int32_t* fields[] = {&canvas->m_nPosX, &canvas->m_nPosY, &canvas->m_nWidth, &canvas->m_nHeight,
                       &canvas->m_nRotation};
  const int32_t current[] = {m_canvas.m_nPosX, m_canvas.m_nPosY, m_canvas.m_nWidth, m_canvas.m_nHeight,
                             m_canvas.m_nRotation};
  for (size_t i = 0; i < 5; ++i)
    if (*fields[i] == -1) *fields[i] = current[i];
  if (!m_pVideoWindow) {
    m_canvas = *canvas;
    return GMVX_OK;
  }
  PlayerLock lock(&m_lock);
  if (canvas->m_nRotation != m_canvas.m_nRotation && m_pGraphBuilder)
    m_pGraphBuilder->SetRotation(canvas->m_nRotation);
  if (m_pVideoWindow)
    m_pVideoWindow->SetWindowPosition(canvas->m_nPosX, canvas->m_nPosY, canvas->m_nWidth, canvas->m_nHeight);
  m_canvas = *canvas;
  return GMVX_OK;
}

void CDShowPlayer::RefreshCanvas() {
  PlayerLock lock(&m_lock);
  MvxCanvas canvas = m_canvas;
  ChangeCanvas(&canvas);
}

void CDShowPlayer::SetVolume(uint32_t volume) {
  if (m_bShuttingDown || !m_pBasicAudio) return;
  PlayerLock lock(&m_lock);
  LONG attenuation = volume == 0 ? -10000 : volume >= 100 ? 0 : static_cast<LONG>(volume) * 100 - 10000;
  if (m_pBasicAudio) m_pBasicAudio->put_Volume(attenuation);
}

uint32_t CDShowPlayer::GetVolume() {
  if (m_bShuttingDown || !m_pBasicAudio) return 0;
  PlayerLock lock(&m_lock);
  LONG attenuation = 0;
  if (!m_pBasicAudio || FAILED(m_pBasicAudio->get_Volume(&attenuation)) || attenuation < -10000) return 0;
  if (attenuation > 0) attenuation = 0;
  return static_cast<uint32_t>((attenuation + 10000) / 100);
}

namespace {
int32_t unansweredKey(const MvxProperty* property) {
  if (!property || !property->m_pszName) return GMVX_INVALID_ARGUMENT;
  return GMVX_NOT_SUPPORTED_PROPERTY;
}
}  // namespace

int32_t CDShowPlayer::GetContentsInfo(MvxProperty* property) { return unansweredKey(property); }
int32_t CDShowPlayer::GetProperty(MvxProperty* property) { return unansweredKey(property); }
int32_t CDShowPlayer::SetProperty(MvxProperty* property) { return unansweredKey(property); }
int32_t CDShowPlayer::Command(MvxProperty* property) { return unansweredKey(property); }
