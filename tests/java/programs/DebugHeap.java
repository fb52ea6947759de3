/*
 * The heap natives of com.orvel.tarvosa.lang.Debug: why instances are alive (a class without
 * instances, an instance that only a local holds, one that a static holds, and the field on the
 * way to one), array depths, the heap profile, free ranges, monitor owners, and the arguments
 * that are refused.
 */
import com.orvel.tarvosa.lang.Debug;

public class DebugHeap {
    static final class NoInstances {
    }

    static final class Local {
    }

    static final class Kept {
    }

    static final class Item {
    }

    static final class Holder {
        int number;
        Item item;
    }

    static final class Node {
        Node next;
    }

    static Kept kept;
    static Holder holder;
    static Node nodes;

    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "reachability":
                reachability();
                break;
            case "references":
                holder = new Holder();
                holder.item = new Item();
                Debug.showReferencesToClass(Item.class);
                break;
            case "heap-use":
                for (int i = 0; i < 100; i++) {
                    Node n = new Node();
                    n.next = nodes;
                    nodes = n;
                }
                Debug.dumpHeapUse();
                break;
            default:
                statistics();
        }
    }

    static void reachability() {
        Debug.showReachability(NoInstances.class);
        Local local = new Local();
        Debug.showReachability(Local.class);
        kept = new Kept();
        Debug.showReachability(Kept.class);
        System.out.println(local != null);
    }

    static void statistics() throws Exception {
        System.out.println("depth of a string: " + Debug.getArrayDepth("text"));
        Debug.forceTreeArrays(true);
        int[] tree = new int[100];
        Debug.forceTreeArrays(false);
        System.out.println("depth of a forced tree: " + Debug.getArrayDepth(tree));
        System.out.println("depth of a flat array: " + Debug.getArrayDepth(new int[100]));
        System.out.println("depth of an object: " + thrown(() -> Debug.getArrayDepth(new Object())));
        System.out.println("depth of null: " + thrown(() -> Debug.getArrayDepth(null)));

        int[] histogram = new int[32];
        int ranges = Debug.getFreeRangeStats(histogram);
        // Before anything allocates: an allocation can take a whole free range.
        boolean sameCount = ranges == Debug.getNumberOfFreeRanges();
        int counted = 0;
        for (int i = 0; i < 31; i++) {
            counted += histogram[i];
        }
        long first = Debug.getMaxFreeRangeSize();
        System.out.println("ranges: " + sameCount + " "
                           + (counted == ranges) + " " + (histogram[31] > 0) + " "
                           + (first > 0 && first % 32 == 0));
        System.out.println("blocks: " + (Debug.getNumberOfBlocks() > 0));
        int[] shortArray = new int[31];
        shortArray[0] = 5;
        System.out.println("short histogram: "
                           + thrown(() -> Debug.getFreeRangeStats(shortArray)) + " "
                           + shortArray[0]);

        Object monitor = new Object();
        System.out.println("owner when free: " + Debug.getOwner(monitor));
        synchronized (monitor) {
            System.out.println("owner when held: " + (Debug.getOwner(monitor) == Thread.currentThread()));
        }
        System.out.println("owner of null: " + thrown(() -> Debug.getOwner(null)));
        System.out.println("member of an object: " + thrown(() -> Debug.getMember(new Object())));
        System.out.println("member of null: " + Debug.getMember(null));
        System.out.println("verify null: " + thrown(() -> Debug.verify(null)));
        Debug.verify(DebugHeap.class);
        System.out.println("verified");
    }

    interface Action {
        void run() throws Exception;
    }

    static String thrown(Action a) {
        try {
            a.run();
            return "nothing thrown";
        } catch (Exception e) {
            return e.getClass().getName() + ": " + e.getMessage();
        }
    }
}
