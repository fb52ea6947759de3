/*
 * A snapshot of the VM's map from Java priorities to the platform's priorities and scheduling
 * policies. The VM binds the natives by their position in the method list (13, 14): members keep
 * their order.
 */
package com.orvel.tarvosa.lang;

public final class PriorityMap {

    private final int[] nativePriorities;
    private final String[] policyNames;
    private final int[] policies;

    public PriorityMap() {
        int n = nativeGetDomainSize();
        nativePriorities = new int[n];
        policyNames = new String[n];
        policies = new int[n];
        nativeGetPriMap(nativePriorities, policyNames, policies);
    }

    /* The number of Java priorities the map covers, from 0. */
    public int size() {
        return nativePriorities.length;
    }

    public int getNativePriority(int javaPriority) {
        checkPriority(javaPriority);
        return nativePriorities[javaPriority];
    }

    public String getSchedulingPolicyName(int javaPriority) {
        checkPriority(javaPriority);
        return policyNames[javaPriority];
    }

    public int getSchedulingPolicy(int javaPriority) {
        checkPriority(javaPriority);
        return policies[javaPriority];
    }

    public int getMinPriority() {
        return 0;
    }

    public int getMaxPriority() {
        return size() - 1;
    }

    private void checkPriority(int javaPriority) {
        if (javaPriority < 0 || javaPriority >= size()) {
            throw new IllegalArgumentException("priority " + javaPriority + " not in [0.."
                    + getMaxPriority() + "]");
        }
    }

    @Override
    public String toString() {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < size(); i++) {
            sb.append(i).append(" -> ").append(nativePriorities[i]).append(' ')
                    .append(policyNames[i]).append('\n');
        }
        return sb.toString();
    }

    public int[] getNativePriorities() {
        return nativePriorities.clone();
    }

    public String[] getSchedulingPolicyNames() {
        return policyNames.clone();
    }

    public int[] getSchedulingPolicies() {
        return policies.clone();
    }

    public static int getDomainSize() {
        return nativeGetDomainSize();
    }

    private static native int nativeGetDomainSize();

    private static native void nativeGetPriMap(int[] priorities, String[] policyNames,
            int[] policies);
}
