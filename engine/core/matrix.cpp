// 4x4 row-vector matrices.
#include "engine/core/matrix.h"

#include <cmath>
#include <cstring>
#include <utility>

// Builds 4x4 float matrices, multiplies and inverts them, and applies them to points. Points are
// rows on the left of the product, so a translation sits in row 3, and in a x b the effect of a
// comes first. The builders start from the identity and overwrite only the cells they need. They
// return out, which lets ComposeMatrix nest a builder inside a multiply. No state is shared;
// everything passes through the caller's pointers.
Matrix4* MatrixIdentity(Matrix4* out) {
    memset(out, 0, sizeof *out);
    for (int i = 0; i < 4; ++i) out->m[i][i] = 1;
    return out;
}

Matrix4* MatrixScaling(Matrix4* out, float x, float y, float z) {
    MatrixIdentity(out);
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
    return out;
}

Matrix4* MatrixRotationX(Matrix4* out, float angle) {
    MatrixIdentity(out);
    // A quarter turn takes +Y to +Z: row 1 becomes (0, 0, 1), up to rounding.
    float c = std::cos(angle), s = std::sin(angle);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

Matrix4* MatrixRotationY(Matrix4* out, float angle) {
    MatrixIdentity(out);
    // The minus sign sits in row 0 here, so that a quarter turn takes +Z to +X.
    float c = std::cos(angle), s = std::sin(angle);
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

Matrix4* MatrixRotationZ(Matrix4* out, float angle) {
    MatrixIdentity(out);
    float c = std::cos(angle), s = std::sin(angle);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

Matrix4* MatrixTranslation(Matrix4* out, float x, float y, float z) {
    MatrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

Matrix4* MatrixMultiply(Matrix4* out, const Matrix4* a, const Matrix4* b) {
    // The product is built in a local, since writing into out while it is also a or b would change
    // cells still to be read.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

Matrix4* MatrixInverse(Matrix4* out, float* determinant, const Matrix4* a) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double w[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The left half holds the matrix and the right half the identity; the row steps that
            // turn the left into the identity turn the right into the inverse.
            w[i][j] = a->m[i][j];
            w[i][j + 4] = i == j ? 1 : 0;
        }
    double det = 1;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest remaining entry as pivot avoids dividing by a zero on the diagonal
        // and limits rounding error.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(w[r][col]) > std::fabs(w[pivot][col])) pivot = r;
        if (std::fabs(w[pivot][col]) < 1e-30) return nullptr;
        if (pivot != col) {
            for (int j = 0; j < 8; ++j) std::swap(w[pivot][j], w[col][j]);
            // Swapping two rows flips the determinant's sign.
            det = -det;
        }
        double p = w[col][col];
        // The determinant is the product of the pivots, so each is taken before its row is divided
        // by it.
        det *= p;
        for (int j = 0; j < 8; ++j) w[col][j] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = w[r][col];
            if (f == 0) continue;
            for (int j = 0; j < 8; ++j) w[r][j] -= f * w[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = float(w[i][j + 4]);
    if (determinant) *determinant = float(det);
    return out;
}

Vector3* TransformCoord(Vector3* out, const Vector3* p, const Matrix4* m) {
    // All four sums are finished before out is written, so out may be the same vector as p.
    float x = p->x * m->m[0][0] + p->y * m->m[1][0] + p->z * m->m[2][0] + m->m[3][0];
    float y = p->x * m->m[0][1] + p->y * m->m[1][1] + p->z * m->m[2][1] + m->m[3][1];
    float z = p->x * m->m[0][2] + p->y * m->m[1][2] + p->z * m->m[2][2] + m->m[3][2];
    float w = p->x * m->m[0][3] + p->y * m->m[1][3] + p->z * m->m[2][3] + m->m[3][3];
    // With w at 0 the coordinates are left undivided; with w at 1 the division would change
    // nothing.
    if (w != 0 && w != 1) {
        x /= w;
        y /= w;
        z /= w;
    }
    *out = {x, y, z};
    return out;
}

int ComposeMatrix(const Transformation* t, Matrix4* out) {
    Matrix4 m, r;
    MatrixScaling(&m, t->ScaleX, t->ScaleY, t->ScaleZ);
    // The scale stands leftmost and so acts first. With ScaleX 2, OffsetX 5 and no rotation, x = 1
    // becomes 1 * 2 + 5 = 7, not 12. r is scratch, free again after each product.
    MatrixMultiply(&m, &m, MatrixRotationX(&r, t->RotateX));
    MatrixMultiply(&m, &m, MatrixRotationY(&r, t->RotateY));
    MatrixMultiply(&m, &m, MatrixRotationZ(&r, t->RotateZ));
    MatrixMultiply(out, &m, MatrixTranslation(&r, t->OffsetX, t->OffsetY, t->OffsetZ));
    return 0;
}
