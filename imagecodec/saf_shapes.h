// Vector shapes of SAF frame programs, drawn into 8- or 16-bit frames.
#pragma once

#include <cstddef>
#include <cstdint>

// Frame the shapes draw into; every pixel is clipped to it.
struct ShapeFrame {
    uint8_t* pixels;
    int width;
    int height;
    bool wide;  // 16-bit pixels, else bytes
    // Optional work memory for thick outlines (one bit a frame pixel); without it, or when it
    // is too small, they take their own.
    uint8_t* scratch = nullptr;
    size_t scratchSize = 0;
};

constexpr int kShapeMaxPoints = 128;

// First encoding.
void drawLine1(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour);
int drawThickLine(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                  uint32_t colour, int cap);
void drawEllipse(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, int start, int end,
                 int thickness, uint32_t line, uint32_t fill, bool noFill);
void drawRectangle(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                   uint32_t line, uint32_t fill, bool noFill);
void drawPolygon(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t line,
                 uint32_t fill, bool noFill);
void drawPolyline(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t colour);
void fillHalfPlane(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour);
void fillOutsideEllipse(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, uint32_t colour);
// Fills everything outside [x0, x1] x [y0, y1]; the corners must lie in the frame with x0 < x1, y0 < y1.
void fillOutsideRect(const ShapeFrame& f, int x0, int y0, int x1, int y1, uint32_t colour);

// Second encoding: the transform tail of a shape record.
struct ShapeTransform {
    uint8_t flags;  // bit 0 scale x, 1 scale y, 2 rotate, 3 mirror x, 4 mirror y
    int32_t scaleX;
    int32_t scaleY;
    int32_t degrees;
    int32_t pivotX;
    int32_t pivotY;
};

void drawLineT(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness, uint32_t colour,
               int cap, const ShapeTransform& t);
void drawPolylineT(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t colour,
                   const ShapeTransform& t);
void drawRectangleT(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                    uint32_t line, uint32_t fill, bool noFill, const ShapeTransform& t);
void drawPolygonT(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t line,
                  uint32_t fill, bool noFill, const ShapeTransform& t);
void drawEllipseT(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, int start, int end,
                  int thickness, uint32_t line, uint32_t fill, bool noFill, const ShapeTransform& t);
void fillHalfPlaneT(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour,
                    const ShapeTransform& t);
void fillOutsideEllipseT(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, uint32_t colour,
                         const ShapeTransform& t);

// Points of a second-encoding ellipse (at most 128): the angle step shrinks as the ellipse grows.
int ellipsePointCount(int64_t rx, int64_t ry, int start, int end, const ShapeTransform& t);

// Scanline engines.
void fillPolygonScan(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t line,
                     uint32_t fill, bool noFill);
void strokePolyline(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t colour);
void fillOutsidePolygon(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, uint32_t colour);
