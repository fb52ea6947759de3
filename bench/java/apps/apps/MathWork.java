package apps;

import org.apache.commons.math3.linear.Array2DRowRealMatrix;
import org.apache.commons.math3.linear.ArrayRealVector;
import org.apache.commons.math3.linear.LUDecomposition;
import org.apache.commons.math3.linear.RealVector;
import org.apache.commons.math3.stat.descriptive.DescriptiveStatistics;
import org.apache.commons.math3.transform.DftNormalization;
import org.apache.commons.math3.transform.FastFourierTransformer;
import org.apache.commons.math3.transform.TransformType;
import org.apache.commons.math3.complex.Complex;

// Numerical work N times: an LU solve of a 60x60 system, a 4096-point FFT, descriptive statistics.
public final class MathWork {
  public static void main(String[] args) {
    int n = Integer.parseInt(args[0]);
    double check = 0;
    long seed = 12345;
    for (int round = 0; round < n; round++) {
      double[][] a = new double[60][60];
      double[] b = new double[60];
      for (int i = 0; i < 60; i++) {
        for (int j = 0; j < 60; j++) {
          seed = seed * 6364136223846793005L + 1442695040888963407L;
          a[i][j] = (seed >>> 11) / (double) (1L << 53) + (i == j ? 60 : 0);
        }
        b[i] = i;
      }
      RealVector x = new LUDecomposition(new Array2DRowRealMatrix(a, false)).getSolver()
          .solve(new ArrayRealVector(b, false));
      check += x.getNorm();
      double[] signal = new double[4096];
      for (int i = 0; i < signal.length; i++) {
        signal[i] = Math.sin(i * 0.01 * (round + 1)) + (i % 7);
      }
      Complex[] f = new FastFourierTransformer(DftNormalization.STANDARD)
          .transform(signal, TransformType.FORWARD);
      check += f[3].abs();
      DescriptiveStatistics stats = new DescriptiveStatistics(signal);
      check += stats.getPercentile(50) + stats.getStandardDeviation() + stats.getKurtosis();
    }
    System.out.println("MathWork " + n + ": checksum " + (long) (check * 1000));
  }
}
