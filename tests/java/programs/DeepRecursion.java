/*
 * Deep recursion: synchronized methods that re-enter one monitor far past any small nest limit,
 * and a stack overflow inside them that leaves every level released.
 * Usage: DeepRecursion monitors
 */
public class DeepRecursion {
    static final Object lock = new Object();

    static synchronized int nestStatic(int depth) {
        return depth == 0 ? 0 : 1 + nestStatic(depth - 1);
    }

    static int nestBlock(int depth) {
        synchronized (lock) {
            return depth == 0 ? 0 : 1 + nestBlock(depth - 1);
        }
    }

    static int overflowBlock(int depth) {
        synchronized (lock) {
            return overflowBlock(depth + 1) + 1;
        }
    }

    // Whether another thread can take the lock now, so no level of it is left behind.
    static boolean freeForOthers() throws InterruptedException {
        boolean[] taken = new boolean[1];
        Thread other = new Thread(() -> {
            synchronized (lock) {
                taken[0] = true;
            }
        });
        other.start();
        other.join(10000);
        return taken[0];
    }

    static void monitors() throws InterruptedException {
        System.out.println("static synchronized 1000 deep: " + nestStatic(1000));
        System.out.println("synchronized block 1000 deep: " + nestBlock(1000));
        try {
            overflowBlock(0);
        } catch (StackOverflowError expected) {
            System.out.println("overflow in synchronized recursion: " + expected.getClass().getName());
        }
        System.out.println("held after the overflow: " + Thread.holdsLock(lock));
        System.out.println("free for another thread: " + freeForOthers());
    }

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
        case "monitors":
            monitors();
            break;
        default:
            throw new IllegalArgumentException(args[0]);
        }
    }
}
