/*
 * Threads with synchronized, wait, notify and join: counters under contention, a bounded
 * buffer between producers and consumers, notifyAll, a timed wait, and interruption of a waiter.
 */
import java.util.ArrayList;
import java.util.List;

public class Synchronization {
    static int staticCounter;
    int counter;

    synchronized void increment() {
        counter++;
    }

    static synchronized void incrementStatic() {
        staticCounter++;
    }

    static final class BoundedBuffer {
        private final int[] items = new int[4];
        private int head;
        private int count;

        synchronized void put(int item) throws InterruptedException {
            while (count == items.length) {
                wait();
            }
            items[(head + count) % items.length] = item;
            count++;
            notifyAll();
        }

        synchronized int take() throws InterruptedException {
            while (count == 0) {
                wait();
            }
            int item = items[head];
            head = (head + 1) % items.length;
            count--;
            notifyAll();
            return item;
        }
    }

    static Thread start(Runnable r) {
        Thread t = new Thread(r);
        t.start();
        return t;
    }

    interface Body {
        void run() throws InterruptedException;
    }

    static Runnable body(Body b) {
        return () -> {
            try {
                b.run();
            } catch (InterruptedException e) {
                throw new IllegalStateException(e);
            }
        };
    }

    public static void main(String[] args) throws Exception {
        Synchronization shared = new Synchronization();
        Object lock = new Object();
        long[] blockCounter = {0};
        List<Thread> threads = new ArrayList<>();
        for (int i = 0; i < 4; i++) {
            threads.add(start(() -> {
                for (int n = 0; n < 20000; n++) {
                    shared.increment();
                    incrementStatic();
                    synchronized (lock) {
                        blockCounter[0]++;
                    }
                }
            }));
        }
        for (Thread t : threads) {
            t.join();
        }
        System.out.println("counters " + shared.counter + " " + staticCounter + " "
                + blockCounter[0] + " alive " + threads.get(0).isAlive());

        BoundedBuffer buffer = new BoundedBuffer();
        long[] consumed = new long[2];
        List<Thread> workers = new ArrayList<>();
        for (int p = 0; p < 2; p++) {
            int first = p * 1000;
            workers.add(start(body(() -> {
                for (int i = 1; i <= 1000; i++) {
                    buffer.put(first + i);
                }
            })));
        }
        for (int c = 0; c < 2; c++) {
            int index = c;
            workers.add(start(body(() -> {
                for (int i = 0; i < 1000; i++) {
                    consumed[index] += buffer.take();
                }
            })));
        }
        for (Thread t : workers) {
            t.join();
        }
        System.out.println("buffer total " + (consumed[0] + consumed[1]));

        Object gate = new Object();
        boolean[] open = {false};
        int[] passed = {0};
        List<Thread> waiters = new ArrayList<>();
        for (int i = 0; i < 3; i++) {
            waiters.add(start(body(() -> {
                synchronized (gate) {
                    while (!open[0]) {
                        gate.wait();
                    }
                    passed[0]++;
                }
            })));
        }
        synchronized (gate) {
            open[0] = true;
            gate.notifyAll();
        }
        for (Thread t : waiters) {
            t.join();
        }
        System.out.println("passed the gate " + passed[0]);

        synchronized (gate) {
            gate.wait(30);
            System.out.println("timed wait returned, holds lock " + Thread.holdsLock(gate));
        }

        Thread sleeper = new Thread(() -> {
            synchronized (gate) {
                try {
                    gate.wait();
                    System.out.println("woken without interrupt");
                } catch (InterruptedException e) {
                    System.out.println("waiter interrupted, holds lock " + Thread.holdsLock(gate));
                }
            }
        });
        sleeper.start();
        while (sleeper.getState() != Thread.State.WAITING) {
            Thread.sleep(1);
        }
        sleeper.interrupt();
        sleeper.join();
        try {
            gate.notify();
        } catch (IllegalMonitorStateException e) {
            System.out.println("notify without the lock: IllegalMonitorStateException");
        }
        Thread.currentThread().join(10);
        System.out.println("done " + sleeper.getState());
    }
}
