import javax.realtime.LTMemory;
import javax.realtime.MemoryArea;
import javax.realtime.ScopedCycleException;
import javax.realtime.StackedMemory;

// Stacked memory: areas nested inside their hosts' backing memory, a full child, the room given
// back at every exit, a child's finalizers at its last exit, stores between two children of one
// host, and misuse. The holder class, the finalized class and the store check are RealtimeScopes'.
public class RealtimeStacked {
    public static void main(String[] args) {
        nested();
        fullChild();
        reuse();
        siblings();
        misuse();
    }

    static final StackedMemory outer = new StackedMemory(4096, 4096 + 4096 + 8192);
    static final StackedMemory middle = new StackedMemory(4096, 4096 + 8192);
    static final StackedMemory inner = new StackedMemory(8192);

    static String where(Object o) {
        MemoryArea a = MemoryArea.getMemoryArea(o);
        return a == outer ? "outer" : a == middle ? "middle" : a == inner ? "inner" : "" + a;
    }

    static void nested() {
        outer.enter(() -> {
            final RealtimeScopes.Box outerBox = new RealtimeScopes.Box();
            middle.enter(() -> {
                final RealtimeScopes.Box middleBox = new RealtimeScopes.Box();
                inner.enter(() -> {
                    RealtimeScopes.Box innerBox = new RealtimeScopes.Box();
                    new RealtimeScopes.Noisy(3);
                    System.out.println("boxes in " + where(outerBox) + ", " + where(middleBox)
                            + ", " + where(innerBox));
                    System.out.println("outer held by its thread and middle: "
                            + outer.getReferenceCount() + ", middle: "
                            + middle.getReferenceCount());
                    System.out.println("each consumed some of its own room: "
                            + (outer.memoryConsumed() > 0 && middle.memoryConsumed() > 0
                            && inner.memoryConsumed() > 0 && inner.memoryRemaining() >= 0));
                    RealtimeScopes.storeInto("inner holder, outer value", innerBox, outerBox);
                    RealtimeScopes.storeInto("inner holder, middle value", innerBox, middleBox);
                    RealtimeScopes.storeInto("middle holder, inner value", middleBox, innerBox);
                    RealtimeScopes.storeInto("outer holder, middle value", outerBox, middleBox);
                });
            });
        });
        System.out.println("after exit: references " + outer.getReferenceCount() + " "
                + middle.getReferenceCount() + " " + inner.getReferenceCount() + ", consumed "
                + (outer.memoryConsumed() + middle.memoryConsumed() + inner.memoryConsumed()));
    }

    static final StackedMemory host = new StackedMemory(4096, 4096 + 2048);
    static final StackedMemory child = new StackedMemory(2048);

    static void fullChild() {
        final int[] made = new int[1];
        final long[] consumed = new long[2];
        host.enter(() -> {
            child.enter(() -> {
                try {
                    while (true) {
                        new RealtimeScopes.Box();
                        made[0]++;
                    }
                } catch (OutOfMemoryError e) {
                    consumed[0] = child.memoryConsumed();
                }
            });
            new RealtimeScopes.Box();
            consumed[1] = host.memoryConsumed();
        });
        System.out.println("full child: " + made[0] + " boxes, consumed " + consumed[0] + " of "
                + child.size() + "; the host still allocates: " + (consumed[1] > 0));
    }

    static final StackedMemory reused = new StackedMemory(4096);
    static final StackedMemory tooLarge = new StackedMemory(4096 + 32);
    static final int[] entries = new int[1];
    static final Runnable oneBox = () -> {
        new RealtimeScopes.Box();
        entries[0]++;
    };
    static final Runnable reuseInHost = () -> {
        for (int i = 0; i < 1000; i++) {
            reused.enter(oneBox);
        }
        try {
            tooLarge.enter(oneBox);
        } catch (OutOfMemoryError e) {
            System.out.println("larger than the host's room: " + e.getMessage());
        }
    };

    static void reuse() {
        StackedMemory roomy = new StackedMemory(4096, 4096 + 4096);
        roomy.enter(reuseInHost);
        System.out.println("entered " + entries[0] + " times, consumed "
                + reused.memoryConsumed() + ", host references " + roomy.getReferenceCount());
    }

    static final StackedMemory siblingHost = new StackedMemory(4096, 4096 + 2 * 4096);
    static final StackedMemory first = new StackedMemory(4096);
    static final StackedMemory second = new StackedMemory(4096);
    static final StackedMemory third = new StackedMemory(4096);

    static void siblings() {
        siblingHost.enter(() -> {
            final RealtimeScopes.Box hostBox = new RealtimeScopes.Box();
            first.enter(() -> {
                final RealtimeScopes.Box firstBox = new RealtimeScopes.Box();
                // second is entered from the host (executeInArea), beside first.
                Runnable inSecond = () -> {
                    RealtimeScopes.Box secondBox = new RealtimeScopes.Box();
                    RealtimeScopes.storeInto("second holder, first value", secondBox, firstBox);
                    RealtimeScopes.storeInto("first holder, second value", firstBox, secondBox);
                    RealtimeScopes.storeInto("second holder, host value", secondBox, hostBox);
                    try {
                        siblingHost.executeInArea(() -> third.enter(() -> { }));
                        System.out.println("third entered");
                    } catch (OutOfMemoryError e) {
                        System.out.println("third while both are in use: " + e.getMessage());
                    }
                };
                Runnable viaHost = () -> second.enter(inSecond);
                siblingHost.executeInArea(viaHost);
            });
            third.enter(() -> System.out.println("third after both left"));
        });
    }

    static void misuse() {
        final StackedMemory a = new StackedMemory(4096, 4096 + 4096);
        final StackedMemory shared = new StackedMemory(4096);
        final LTMemory plain = new LTMemory(4096);
        // The exception is made in the plain scope, so it is caught there.
        final Runnable again = () -> {
            try {
                shared.enter(() -> System.out.println("entered again"));
            } catch (ScopedCycleException e) {
                System.out.println("another parent while in use: ScopedCycleException");
            }
        };
        final Runnable viaPlain = () -> plain.enter(again);
        a.enter(() -> shared.enter(() -> a.executeInArea(viaPlain)));
        plain.enter(() -> shared.enter(
                () -> System.out.println("from a plain scope, in its own pool memory: "
                        + (MemoryArea.getMemoryArea(new RealtimeScopes.Box()) == shared))));
        try {
            new StackedMemory(2048, 1024);
        } catch (IllegalArgumentException e) {
            System.out.println("scope larger than the backing store: " + e.getMessage());
        }
    }
}
