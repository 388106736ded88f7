// The scene editor's sprite properties: the animation grid, and what a click
// on the sprite does (a scene-item command or an address).
#pragma once
#include "platform/ui/dialog.h"

// The 58 scene-item commands: entry i is command 29100 + i.
constexpr int kSceneItemCount = 58;
extern const char* const SceneItemTable[kSceneItemCount];
// The entry of a command id; -1 when it is none of them.
int FindSceneItem(int nCommand);

class CSpritePropertiesDlg : public CDialog {
public:
    explicit CSpritePropertiesDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

    int m_nColumns = 1;
    int m_nRows = 1;
    int m_bAutoRun = 0;
    CString m_strAddress;
    int m_nHandler = -1;    // 0 a scene-item command, 1 an address
    int m_nSceneItem = -1;  // index into SceneItemTable

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
