package bench;

// NBody's bodies as programs write the step: the distance from Math.sqrt, and the velocities kept
// in range by Math.min and Math.max.
final class NBodyMath {
  static final double LIMIT = 1e3;

  final NBody s = new NBody();

  static double clamp(double v) {
    return Math.max(-LIMIT, Math.min(LIMIT, v));
  }

  void advance() {
    double[] x = s.x, y = s.y, z = s.z, vx = s.vx, vy = s.vy, vz = s.vz, mass = s.mass;
    for (int i = 0; i < NBody.BODIES; i++) {
      for (int j = i + 1; j < NBody.BODIES; j++) {
        double dx = x[i] - x[j];
        double dy = y[i] - y[j];
        double dz = z[i] - z[j];
        double d2 = dx * dx + dy * dy + dz * dz;
        double magnitude = NBody.DT / (d2 * Math.sqrt(d2));
        vx[i] -= dx * mass[j] * magnitude;
        vy[i] -= dy * mass[j] * magnitude;
        vz[i] -= dz * mass[j] * magnitude;
        vx[j] += dx * mass[i] * magnitude;
        vy[j] += dy * mass[i] * magnitude;
        vz[j] += dz * mass[i] * magnitude;
      }
    }
    for (int i = 0; i < NBody.BODIES; i++) {
      x[i] += NBody.DT * clamp(vx[i]);
      y[i] += NBody.DT * clamp(vy[i]);
      z[i] += NBody.DT * clamp(vz[i]);
    }
  }

  double energy() {
    double e = 0;
    for (int i = 0; i < NBody.BODIES; i++) {
      e += 0.5 * s.mass[i] * (s.vx[i] * s.vx[i] + s.vy[i] * s.vy[i] + s.vz[i] * s.vz[i]);
      for (int j = i + 1; j < NBody.BODIES; j++) {
        double dx = s.x[i] - s.x[j], dy = s.y[i] - s.y[j], dz = s.z[i] - s.z[j];
        e -= s.mass[i] * s.mass[j] / Math.sqrt(dx * dx + dy * dy + dz * dz);
      }
    }
    return e;
  }

  static long run(int steps) {
    NBodyMath system = new NBodyMath();
    for (int step = 0; step < steps; step++) system.advance();
    return Double.doubleToRawLongBits(system.energy());
  }
}
