// The interpreter benchmark on a host JVM: each program's run(int) timed with System.nanoTime,
// in the format of bench_interp. Usage: Main <program> <size> <runs>
public final class Main {
  public static void main(String[] args) throws Exception {
    java.lang.reflect.Method run =
        Class.forName("bench." + args[0]).getDeclaredMethod("run", int.class);
    run.setAccessible(true);
    int size = Integer.parseInt(args[1]);
    int runs = Integer.parseInt(args[2]);
    long[] times = new long[runs];
    Object checksum = null;
    for (int i = 0; i < runs; i++) {
      long start = System.nanoTime();
      checksum = run.invoke(null, size);
      times[i] = System.nanoTime() - start;
    }
    java.util.Arrays.sort(times);
    System.out.printf("%s %d: checksum %s, best %.3f s, median %.3f s%n", args[0], size, checksum,
        times[0] / 1e9, times[runs / 2] / 1e9);
  }
}
