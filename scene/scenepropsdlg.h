// The fields of a scene that the Scene Properties dialog (resource 126)
// edits: its music, name, ticker, retrieval and kind.
#pragma once
#include "platform/base/str.h"

enum : int { SCENE_ORVIX = 0, SCENE_URL = 1, SCENE_LIBRARY = 2 };

struct CSceneProperties {
    int m_bContinuous = 0;
    int m_bFirstTimeOnly = 0;
    int m_bMusicActive = 0;
    int m_bTickerActive = 0;
    CString m_strMusicFile;
    CString m_strName;
    CString m_strTickerURL;
    CString m_strRetrieval;
    int m_nSceneType = SCENE_ORVIX;
    int m_nTickerPosition = 0;
};

// The dialog over the main window; FALSE on Cancel, when nothing is changed.
bool RunScenePropertiesDialog(CSceneProperties& props);
