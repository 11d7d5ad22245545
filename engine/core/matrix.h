// 4x4 matrices with row vectors (a point times the matrix), the D3DX helpers the engine uses, and the
// composition of a Transformation into a world matrix.
#pragma once

struct Matrix4 {
    float m[4][4];
};

struct Vector3 {
    float x, y, z;
};

// ScaleX, ScaleY, ScaleZ, RotateX, RotateY, RotateZ (radians), OffsetX, OffsetY, OffsetZ.
struct Transformation {
    float ScaleX, ScaleY, ScaleZ;
    float RotateX, RotateY, RotateZ;
    float OffsetX, OffsetY, OffsetZ;
};

Matrix4* MatrixIdentity(Matrix4* out);
Matrix4* MatrixScaling(Matrix4* out, float x, float y, float z);
Matrix4* MatrixRotationX(Matrix4* out, float angle);
Matrix4* MatrixRotationY(Matrix4* out, float angle);
Matrix4* MatrixRotationZ(Matrix4* out, float angle);
Matrix4* MatrixTranslation(Matrix4* out, float x, float y, float z);
// out := a x b; out may be a or b.
Matrix4* MatrixMultiply(Matrix4* out, const Matrix4* a, const Matrix4* b);
// The inverse, or null when the matrix is singular (out untouched). determinant may be null.
Matrix4* MatrixInverse(Matrix4* out, float* determinant, const Matrix4* a);
// The point (x, y, z, 1) times the matrix, divided by w.
Vector3* TransformCoord(Vector3* out, const Vector3* point, const Matrix4* matrix);

// Scale, then turn about X, then Y, then Z, then move. 0.
int ComposeMatrix(const Transformation* transformation, Matrix4* out);
