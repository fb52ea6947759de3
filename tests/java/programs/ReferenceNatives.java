/*
 * References and finalization: weak, soft and phantom references cleared and enqueued by the
 * collector, finalizers run (once, resurrection included, a failing one ignored), a weak map
 * emptied, and what stays reachable kept.
 * Run with a small heap (-Xmx32m): soft references are cleared before memory runs out.
 */
import java.lang.ref.PhantomReference;
import java.lang.ref.Reference;
import java.lang.ref.ReferenceQueue;
import java.lang.ref.SoftReference;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.WeakHashMap;
import java.util.concurrent.atomic.AtomicInteger;

public class ReferenceNatives {
    static final AtomicInteger finalized = new AtomicInteger();
    static volatile Finalizable resurrected;

    static class Finalizable {
        final String name;
        final boolean resurrect;

        Finalizable(String name, boolean resurrect) {
            this.name = name;
            this.resurrect = resurrect;
        }

        @Override
        protected void finalize() {
            if (resurrect) {
                resurrected = this;
            }
            finalized.incrementAndGet();
            if (name.equals("thrower")) {
                throw new IllegalStateException("ignored");
            }
        }
    }

    interface Condition {
        boolean holds();
    }

    // Collects until the condition holds; false if it never does.
    static boolean collectUntil(Condition condition) throws InterruptedException {
        for (int i = 0; i < 500; i++) {
            System.gc();
            System.runFinalization();
            if (condition.holds()) {
                return true;
            }
            Thread.sleep(10);
        }
        return false;
    }

    public static void main(String[] args) throws Exception {
        weakAndPhantom();
        weakMap();
        finalizers();
        soft();
    }

    static void weakAndPhantom() throws Exception {
        ReferenceQueue<Object> queue = new ReferenceQueue<>();
        Object kept = new Object();
        WeakReference<Object> strong = new WeakReference<>(kept, queue);
        WeakReference<Object> weak = new WeakReference<>(new int[1000], queue);
        PhantomReference<Object> phantom = new PhantomReference<>(new Object(), queue);
        List<Reference<?>> enqueued = new ArrayList<>();
        boolean both = collectUntil(() -> {
            for (Reference<?> r; (r = queue.poll()) != null; ) {
                enqueued.add(r);
            }
            return enqueued.contains(weak) && enqueued.contains(phantom);
        });
        System.out.println("weak and phantom enqueued " + both + " " + enqueued.size() + " "
                + weak.get() + " " + phantom.get() + " " + weak.isEnqueued());
        System.out.println("reachable kept " + (strong.get() == kept) + " "
                + enqueued.contains(strong) + " " + queue.poll());
        weak.clear();
        phantom.clear();
    }

    // Entries whose keys only the map holds go once the collector has cleared their references.
    static void weakMap() throws Exception {
        Map<Object, String> map = new WeakHashMap<>();
        List<Object> keys = new ArrayList<>();
        fill(map, keys);
        boolean expunged = collectUntil(() -> map.size() == keys.size());
        System.out.println("WeakHashMap expunged " + expunged + " " + map.size() + " "
                + map.get(keys.get(3)));
    }

    // A frame of its own: no local slot of the caller keeps the last key.
    static void fill(Map<Object, String> map, List<Object> keys) {
        for (int i = 0; i < 100; i++) {
            Object key = new Object();
            map.put(key, "value " + i);
            if (i % 10 == 0) {
                keys.add(key);
            }
        }
    }

    static void finalizers() throws Exception {
        ReferenceQueue<Object> queue = new ReferenceQueue<>();
        Finalizable lazarus = new Finalizable("lazarus", true);
        WeakReference<Object> weak = new WeakReference<>(lazarus, queue);
        new Finalizable("thrower", false);
        for (int i = 0; i < 9; i++) {
            new Finalizable("plain" + i, false);
        }
        lazarus = null;
        boolean ran = collectUntil(() -> finalized.get() == 11 && resurrected != null);
        System.out.println("finalizers ran " + ran + " " + finalized.get() + " "
                + (resurrected == null ? null : resurrected.name) + " weak cleared "
                + (weak.get() == null) + " " + collectUntil(() -> weak.isEnqueued()));
        resurrected = null;
        for (int i = 0; i < 10; i++) {
            System.gc();
            System.runFinalization();
        }
        System.out.println("finalized once " + finalized.get());
    }

    static void soft() throws Exception {
        ReferenceQueue<Object> queue = new ReferenceQueue<>();
        Object kept = new byte[1 << 20];
        SoftReference<Object> cached = new SoftReference<>(new byte[1 << 20], queue);
        SoftReference<Object> held = new SoftReference<>(kept, queue);
        System.gc();
        System.out.println("soft kept while memory lasts " + (cached.get() != null));
        List<long[]> filler = new ArrayList<>();
        boolean outOfMemory = false;
        try {
            while (true) {
                filler.add(new long[1 << 16]);
            }
        } catch (OutOfMemoryError e) {
            outOfMemory = true;
        }
        filler = null;
        System.out.println("soft cleared before memory ran out " + outOfMemory + " "
                + cached.get() + " " + (queue.remove(60000) == cached) + " "
                + (held.get() == kept) + " " + queue.poll());
    }
}
