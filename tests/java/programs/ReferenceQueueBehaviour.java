/*
 * Reference queues: the collector enqueues a cleared weak reference, and a caller waiting in
 * remove() is woken; poll and remove with a time-out on an empty queue give null; enqueue
 * clears the referent, and a reference cannot be cloned.
 */
import java.lang.ref.Reference;
import java.lang.ref.ReferenceQueue;
import java.lang.ref.WeakReference;

public class ReferenceQueueBehaviour {
    // A reference class that may call the clone it inherits.
    static final class Cloner extends WeakReference<Object> implements Cloneable {
        Cloner(Object referent) {
            super(referent);
        }

        Object copy() throws CloneNotSupportedException {
            return clone();
        }
    }

    public static void main(String[] args) throws Exception {
        ReferenceQueue<Object> queue = new ReferenceQueue<>();
        System.out.println(queue.poll() + " " + queue.remove(10));
        WeakReference<Object> ref = new WeakReference<>(new Object(), queue);
        final Reference<?>[] removed = new Reference<?>[1];
        Thread waiter = new Thread(() -> {
            try {
                removed[0] = queue.remove();
            } catch (InterruptedException e) {
                System.out.println("interrupted");
            }
        });
        waiter.start();
        while (waiter.isAlive()) {
            System.gc();
            waiter.join(50);
        }
        System.out.println((removed[0] == ref) + " " + ref.get() + " " + ref.enqueue() + " "
                + queue.poll());
        Object kept = new Object();
        WeakReference<Object> second = new WeakReference<>(kept, queue);
        System.out.println(second.enqueue() + " " + second.get() + " " + second.enqueue() + " "
                + (queue.poll() == second));
        try {
            new Cloner(kept).copy();
        } catch (CloneNotSupportedException expected) {
            System.out.println("clone: " + expected.getClass().getName());
        }
        System.out.println(kept != null);
    }
}
