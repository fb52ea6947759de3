/*
 * Heap growth under several threads: four threads fill a small heap at once, so that it grows
 * while each of them is allocating (growth gives up the CPU while it maps memory and fills the
 * page table). Every array they keep still holds what was written into it.
 */
import java.util.ArrayList;
import java.util.List;

public class HeapGrowth {
    static final int THREADS = 4;
    static final int ARRAYS = 3000; // 4 KB each: 12 MB a thread

    static int word(int thread, int array, int index) {
        return index % 97 == 0 ? thread * 1_000_003 + array * 1000 + index : 0;
    }

    public static void main(String[] args) throws Exception {
        List<List<int[]>> kept = new ArrayList<>();
        Thread[] threads = new Thread[THREADS];
        for (int t = 0; t < THREADS; t++) {
            final int thread = t;
            final List<int[]> mine = new ArrayList<>();
            kept.add(mine);
            threads[t] = new Thread(() -> {
                for (int i = 0; i < ARRAYS; i++) {
                    int[] a = new int[1000];
                    for (int j = 0; j < a.length; j += 97) a[j] = word(thread, i, j);
                    mine.add(a);
                    new Object[8].hashCode(); // garbage between the kept arrays
                }
            });
        }
        for (Thread t : threads) t.start();
        for (Thread t : threads) t.join();
        int wrong = 0;
        for (int t = 0; t < THREADS; t++) {
            for (int i = 0; i < ARRAYS; i++) {
                int[] a = kept.get(t).get(i);
                for (int j = 0; j < a.length; j++) {
                    if (a[j] != word(t, i, j)) wrong++;
                }
            }
        }
        System.out.println(THREADS * ARRAYS + " arrays kept, " + wrong + " words wrong");
    }
}
