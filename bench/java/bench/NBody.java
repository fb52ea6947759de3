package bench;

// Double arithmetic over arrays: n steps of five bodies under gravity. The square root is
// Newton's iteration from the pair's previous distance, so that no library code runs.
final class NBody {
  static final int BODIES = 5;
  static final double DT = 0.01;

  final double[] x = {0, 4.84, 8.34, 12.89, 15.37};
  final double[] y = {0, -1.16, 4.12, -15.11, -25.91};
  final double[] z = {0, -0.10, -0.40, -0.22, 0.17};
  final double[] vx = {0, 0.606, -1.010, 1.082, 0.979};
  final double[] vy = {0, 2.811, 1.825, 0.868, 0.594};
  final double[] vz = {0, -0.025, 0.008, -0.010, -0.034};
  final double[] mass = {39.47, 0.037, 0.011, 0.0017, 0.0020};
  final double[] distance = new double[BODIES * BODIES];

  static double sqrt(double a, double guess) {
    double r = guess > 0 ? guess : a;
    for (int i = 0; i < 4; i++) r = 0.5 * (r + a / r);
    return r;
  }

  void advance() {
    for (int i = 0; i < BODIES; i++) {
      for (int j = i + 1; j < BODIES; j++) {
        double dx = x[i] - x[j];
        double dy = y[i] - y[j];
        double dz = z[i] - z[j];
        double d2 = dx * dx + dy * dy + dz * dz;
        double d = sqrt(d2, distance[i * BODIES + j]);
        distance[i * BODIES + j] = d;
        double magnitude = DT / (d2 * d);
        vx[i] -= dx * mass[j] * magnitude;
        vy[i] -= dy * mass[j] * magnitude;
        vz[i] -= dz * mass[j] * magnitude;
        vx[j] += dx * mass[i] * magnitude;
        vy[j] += dy * mass[i] * magnitude;
        vz[j] += dz * mass[i] * magnitude;
      }
    }
    for (int i = 0; i < BODIES; i++) {
      x[i] += DT * vx[i];
      y[i] += DT * vy[i];
      z[i] += DT * vz[i];
    }
  }

  double energy() {
    double e = 0;
    for (int i = 0; i < BODIES; i++) {
      e += 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]);
      for (int j = i + 1; j < BODIES; j++) e -= mass[i] * mass[j] / distance[i * BODIES + j];
    }
    return e;
  }

  static int run(int steps) {
    NBody system = new NBody();
    for (int s = 0; s < steps; s++) system.advance();
    return (int) (system.energy() * 1e6);
  }
}
