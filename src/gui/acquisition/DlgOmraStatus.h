#pragma once
// The unit status window: the acquisition system as a grid, one row per
// chain of units on a board slot, one cell per unit channel, green when
// the unit is in order and yellow when its status bit is set. It can open
// the hardware again and show the result. Modeless as a single instance,
// or modal through CModal (from the connection dialog).
#include "core/acquisition/OmraStatusGrid.h"
#include "platform/Types.h"

#include <QDialog>
#include <vector>

class CColorStaticST;
class CMSFlexGrid;
class CMultiTLXInterface;
class QPushButton;

class CDlgOmraStatus : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4021, IDC_GRID = 3262, IDC_GREEN = 3174, IDC_YELLOW = 3145, IDC_REFRESH = 3029 };
    static constexpr COLORREF kGreen = 0x00FF00;  // RGB 0, 255, 0
    static constexpr COLORREF kYellow = 0x00FFFF; // RGB 255, 255, 0

    // Runs the window modally.
    class CModal {
    public:
        CModal(CMultiTLXInterface* daq, QWidget* parent);
        ~CModal();
        int DoModal();
        CDlgOmraStatus& Dialog() { return *m_dialog; }

    private:
        CDlgOmraStatus* m_dialog;
    };

    // Shows the modeless window (made on first use, else restored).
    static CDlgOmraStatus* CreateInstance(CMultiTLXInterface* daq, QWidget* parent);
    static CDlgOmraStatus* GetInstance();
    static void DestroyInstance();

    CDlgOmraStatus(CMultiTLXInterface* daq, int modal, QWidget* parent);
    ~CDlgOmraStatus() override;

    // Opens the hardware again first when reopen is set; FALSE (and the
    // grid as it was) when that fails.
    BOOL Refresh(BOOL reopen);

    CMSFlexGrid* Grid() const { return m_grid; }
    QPushButton* RefreshButton() const { return m_refresh; }
    CColorStaticST* GreenSwatch() const { return m_green; }
    CColorStaticST* YellowSwatch() const { return m_yellow; }
    BOOL IsMarked() const { return m_bMarked; }
    const std::vector<OmraChainRow>& Chains() const { return m_chains; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowGrid();

    CMultiTLXInterface* m_pInterface;
    int m_bModal;
    BOOL m_bMarked = FALSE;
    std::vector<OmraChainRow> m_chains;
    CMSFlexGrid* m_grid;
    CColorStaticST* m_green;
    CColorStaticST* m_yellow;
    QPushButton* m_refresh;
};
