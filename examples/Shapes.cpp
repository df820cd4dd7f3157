// Pens, brushes and shapes in the console window, then a short animation drawn in a memory bitmap
// and shown with one BitBlt a frame, as a Windows program draws without flicker.
#ifdef _WIN32
#include <windows.h>
#endif
#include <kurvalina/ConsoleWindow.h>

#include <cstdlib>

const int FRAMES = 40;
const int BALL = 60;

// A house with a round window, a garden and the sun, drawn straight onto the window.
void DrawScene(HDC hDC, int width, int height) {
    const RECT sky = {0, 0, width, height * 2 / 3};
    const RECT ground = {0, height * 2 / 3, width, height};
    HBRUSH skyBrush = CreateSolidBrush(RGB(90, 150, 230));
    HBRUSH grass = CreateSolidBrush(RGB(40, 140, 50));
    FillRect(hDC, &sky, skyBrush);
    FillRect(hDC, &ground, grass);

    HPEN outline = CreatePen(PS_SOLID, 3, RGB(60, 30, 10));
    HBRUSH wall = CreateSolidBrush(RGB(220, 200, 160));
    HGDIOBJ oldPen = SelectObject(hDC, outline);
    HGDIOBJ oldBrush = SelectObject(hDC, wall);
    const int left = width / 5, right = width / 2, top = height / 3, floor = height * 2 / 3 + 20;
    Rectangle(hDC, left, top, right, floor);
    const POINT roof[] = {
        {left - 20, top}, {(left + right) / 2, top - height / 6}, {right + 20, top}};
    SelectObject(hDC, GetStockObject(DC_BRUSH));
    SetDCBrushColor(hDC, RGB(170, 40, 30));
    Polygon(hDC, roof, 3);
    SetDCBrushColor(hDC, RGB(250, 250, 200));
    Ellipse(hDC, (left + right) / 2 - 25, top + 20, (left + right) / 2 + 25, top + 70);

    // The sun, without an outline, and its rays with the DC pen.
    SelectObject(hDC, GetStockObject(NULL_PEN));
    SetDCBrushColor(hDC, RGB(255, 220, 0));
    Ellipse(hDC, width - 160, 30, width - 60, 130);
    SelectObject(hDC, GetStockObject(DC_PEN));
    SetDCPenColor(hDC, RGB(255, 220, 0));
    for (int ray = 0; ray < 8; ray++) {
        const int dx[] = {0, 70, 100, 70, 0, -70, -100, -70};
        const int dy[] = {-100, -70, 0, 70, 100, 70, 0, -70};
        MoveToEx(hDC, width - 110 + dx[ray] * 6 / 10, 80 + dy[ray] * 6 / 10, NULL);
        LineTo(hDC, width - 110 + dx[ray] * 8 / 10, 80 + dy[ray] * 8 / 10);
    }
    // A fence along the garden.
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (int x = right + 40; x + 12 < width; x += 24) {
        const RECT post = {x, height * 2 / 3 - 30, x + 12, height * 2 / 3 + 10};
        FrameRect(hDC, &post, white);
    }
    const POINT rail[] = {{right + 40, height * 2 / 3 - 15}, {width - 10, height * 2 / 3 - 15}};
    SelectObject(hDC, GetStockObject(WHITE_PEN));
    Polyline(hDC, rail, 2);

    SelectObject(hDC, oldPen);
    SelectObject(hDC, oldBrush);
    DeleteObject(outline);
    DeleteObject(wall);
    DeleteObject(skyBrush);
    DeleteObject(grass);
}

// A ball bouncing over the scene: each frame is the scene copied from one bitmap, the ball drawn
// over it in another, and the whole frame copied to the window at once.
void Animate(HDC hDC, int width, int height) {
    HDC scene = CreateCompatibleDC(hDC);
    HBITMAP sceneBitmap = CreateCompatibleBitmap(hDC, width, height);
    HGDIOBJ oldScene = SelectObject(scene, sceneBitmap);
    BitBlt(scene, 0, 0, width, height, hDC, 0, 0, SRCCOPY);

    HDC frame = CreateCompatibleDC(hDC);
    HBITMAP frameBitmap = CreateCompatibleBitmap(hDC, width, height);
    HGDIOBJ oldFrame = SelectObject(frame, frameBitmap);
    HBRUSH red = CreateSolidBrush(RGB(220, 30, 30));
    HGDIOBJ oldBrush = SelectObject(frame, red);
    HGDIOBJ oldPen = SelectObject(frame, GetStockObject(BLACK_PEN));

    int x = 20, y = 20, dx = 17, dy = 11;
    for (int i = 0; i < FRAMES; i++) {
        BitBlt(frame, 0, 0, width, height, scene, 0, 0, SRCCOPY);
        Ellipse(frame, x, y, x + BALL, y + BALL);
        BitBlt(hDC, 0, 0, width, height, frame, 0, 0, SRCCOPY);
        x += dx;
        y += dy;
        if (x < 0 || x + BALL > width) {
            dx = -dx;
            x += 2 * dx;
        }
        if (y < 0 || y + BALL > height) {
            dy = -dy;
            y += 2 * dy;
        }
        Sleep(40);
    }

    SelectObject(frame, oldPen);
    SelectObject(frame, oldBrush);
    SelectObject(frame, oldFrame);
    SelectObject(scene, oldScene);
    DeleteObject(red);
    DeleteObject(frameBitmap);
    DeleteObject(sceneBitmap);
    DeleteDC(frame);
    DeleteDC(scene);
}

int main() {
    HWND hWnd = GetConsoleWindow();
    if (hWnd == NULL) {
        return 1;
    }
    HDC hDC = GetDC(hWnd);
    RECT client;
    GetClientRect(hWnd, &client);
    DrawScene(hDC, client.right, client.bottom);
    Animate(hDC, client.right, client.bottom);
    ReleaseDC(hWnd, hDC);
    system("pause");
    return 0;
}
